// The part of the editor's map pages that every provider shares: the commands the editor
// calls on the window object (their arguments arrive as JSON values), the callbacks on the
// editor's bridge object "console", the map type controls, and the state kept while the
// provider's script is still loading. Each provider page supplies an adapter:
//   MapPage.start(adapter) with
//     adapter.load(key, ready)       loads the provider's script (over https) and calls ready()
//     adapter.create(element)        makes the map in the element
//     adapter.setType(type)          "map" or "aerial"
//     adapter.draw(state)            draws state.pieces, state.background, state.segment
//                                    (each {lats: [...], lons: [...]}) and state.visible
//     adapter.fit(state)             fits the map to the shown track
//     adapter.marker(state)          shows state.marker ({lat, lon}) or hides it (null),
//                                    draggable when state.draggable, and calls
//                                    MapPage.markerDragStarted/markerMoved/markerDropped
//     adapter.onTypeChange(callback) tells the page when the user picks another type
"use strict";

var MapPage = (function () {
  var adapter = null;
  var ready = false;
  var state = {pieces: [], background: [], segment: null, visible: false, marker: null, draggable: true, type: "map"};
  var titles = {map: "Map", road: "Map", satellite: "Satellite"};

  function bridge() { return window.console; }
  function log(text) { try { bridge().log(text); } catch (e) {} }
  function pair(lats, lons) {
    try {
      var p = {lats: JSON.parse(lats), lons: JSON.parse(lons)};
      if (!Array.isArray(p.lats) || !Array.isArray(p.lons) || p.lats.length !== p.lons.length) return null;
      return p;
    } catch (e) {
      log("map page: a track text that is no JSON array");
      return null;
    }
  }
  function redraw() { if (ready) adapter.draw(state); }
  function message(text) {
    var box = document.getElementById("message");
    box.textContent = text;
    box.style.display = text ? "block" : "none";
  }
  function updateControls() {
    var bar = document.getElementById("types");
    bar.innerHTML = "";
    [["map", titles.road], ["aerial", titles.satellite]].forEach(function (entry) {
      var button = document.createElement("button");
      button.textContent = entry[1];
      button.className = state.type === entry[0] ? "selected" : "";
      button.onclick = function () { typeChosen(entry[0]); };
      bar.appendChild(button);
    });
  }
  function typeChosen(type) {
    if (type === state.type) return;
    state.type = type;
    if (ready) adapter.setType(type);
    updateControls();
    bridge().MapTypeChanged(type);
  }

  var commands = {
    Initialize: function () {
      var key = new URLSearchParams(location.search).get("key") || "";
      if (!key) {
        message("No key for this map provider is set. Enter it in Preferences, at \u201cMap key\u201d, below the map provider.");
        log("map page: no provider key in the settings");
        return;
      }
      adapter.load(key, function () {
        adapter.create(document.getElementById("map"));
        adapter.onTypeChange(function (type) {
          if (type !== state.type) {
            state.type = type;
            updateControls();
            bridge().MapTypeChanged(type);
          }
        });
        ready = true;
        adapter.setType(state.type);
        redraw();
        adapter.marker(state);
        bridge().MapDidInitialize();
      }, function () {
        message("The map could not be loaded.");
        log("map page: the provider's script did not load");
      });
    },
    SetMapControlTitles: function (map, road, satellite) {
      titles = {map: String(map), road: String(road), satellite: String(satellite)};
      updateControls();
    },
    SetMapType: function (type) {
      state.type = type === "aerial" ? "aerial" : "map";
      if (ready) adapter.setType(state.type);
      updateControls();
    },
    SetTrack: function (lats, lons) {
      var p = pair(lats, lons);
      state.pieces = p ? [p] : [];
    },
    AddTrack: function (lats, lons) {
      var p = pair(lats, lons);
      if (p) state.pieces.push(p);
    },
    ShowTrack: function () {
      state.visible = true;
      redraw();
      if (ready) adapter.fit(state);
    },
    HideTrack: function () { state.visible = false; redraw(); },
    AddBackgroundTrack: function (lats, lons) {
      var p = pair(lats, lons);
      if (p) state.background.push(p);
      redraw();
    },
    ClearBackgroundTrack: function () { state.background = []; redraw(); },
    SetTrackSegment: function (lats, lons) { state.segment = pair(lats, lons); redraw(); },
    ClearTrackSegment: function () { state.segment = null; redraw(); },
    SetMarkerPosition: function (lat, lon) {
      if (typeof lat !== "number" || typeof lon !== "number") return;
      state.marker = {lat: lat, lon: lon};
      if (ready) adapter.marker(state);
    },
    HideMarker: function () { state.marker = null; if (ready) adapter.marker(state); },
    SetMarkerDraggable: function (draggable) {
      state.draggable = draggable === true;
      if (ready) adapter.marker(state);
    },
  };

  return {
    start: function (a) {
      adapter = a;
      Object.keys(commands).forEach(function (name) { window[name] = commands[name]; });
      window.addEventListener("error", function (e) { log("map page: " + e.message); });
      updateControls();
    },
    // The marker's drag, as the provider reports it: the editor moves the video there and
    // answers the closest track position, where the marker settles.
    markerDragStarted: function () { bridge().DragStartHandler(); },
    markerMoved: function (lat, lon) { bridge().MarkerPositionChanged(lat, lon); },
    markerDropped: function (lat, lon) {
      bridge().GetClosestPositionOnTrack(lat, lon).then(function (closest) {
        if (Array.isArray(closest) && closest.length === 2) state.marker = {lat: closest[0], lon: closest[1]};
        adapter.marker(state);
        bridge().DragEndHandler();
      });
    },
    // Loads a script of the provider; only https addresses are used.
    loadScript: function (url, loaded, failed) {
      if (url.indexOf("https://") !== 0) { failed(); return; }
      var script = document.createElement("script");
      script.src = url;
      script.async = true;
      script.onerror = failed;
      if (loaded) script.onload = loaded;
      document.head.appendChild(script);
    },
  };
})();
