// The names of the gauge designer's notifications, posted on the default notification
// centre (notification::DefaultCenter()) by the designer's panels and its live preview.
#pragma once

// A component of the open gauge was edited: the live preview redraws.
inline constexpr char cGaugeValuesDidChangeNotification[] = "GaugeValuesDidChangeNotification";
// An image file of the gauge changed on disk.
inline constexpr char cGaugeImageDidChangeNotification[] = "GaugeImageDidChangeNotification";
// An image element was given another image file.
inline constexpr char cGaugeImagePathDidChangeNotification[] = "GaugeImagePathDidChangeNotification";
// Interval markings were added to or removed from the gauge.
inline constexpr char cGaugeIntervalMarkingCountChanged[] = "GaugeIntervalMarkingCountChanged";
// A component was selected in the elements table.
inline constexpr char cGaugeComponentSelectedNotification[] = "GaugeComponentSelectedNotification";
// The live preview recomputed its demonstration values (sender: the preview).
inline constexpr char cRenderViewSimulatorDidChangeNotification[] = "RenderViewSimulatorDidChangeNotification";
