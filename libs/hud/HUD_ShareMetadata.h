// What the overlay-sharing service knows of a shared gauge or template bundle: value
// classes behind small interfaces, read from the items of the service's search answers,
// built for a bundle about to be uploaded, and written as the "metadata.json" of an
// upload bundle.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "HUD_ValueDataType.h"
#include "HUD_WidgetType.h"

namespace Json {
// Declared only, which keeps the JSON library out of every file that includes this header. Code
// that calls the readers or writers below must include json/json.h itself, since they return or
// take complete values.
class Value;
}

namespace hud {

// Needed just as a reference parameter of the gauge builder, so the widget headers are not pulled
// in here.
class Widget_t;

// The renderer version of the gauges and templates this system writes, and the oldest
// one it reads.
inline constexpr uint16_t gcGaugeRendererVersion = 4;
inline constexpr uint16_t gcGaugeRendererVersionMinSupported = 0;

namespace share {

using Tags_t = std::list<std::wstring>;
using ValueDataTypes_t = std::set<ValueDataType_t>;

// Read-only view of the descriptive part that gauges and templates share. The accessors return
// references, which in the classes below point into the object, so a caller that keeps a text
// longer than the metadata must copy it.
class MetadataIntf_t {
 public:
  virtual ~MetadataIntf_t();
  virtual std::wstring const& Name() const = 0;
  virtual std::wstring const& Description() const = 0;
  virtual Tags_t const& Tags() const = 0;
  virtual std::wstring const& ThumbnailUrl() const = 0;
};

// The plain holder of the descriptive part. Gauge and template metadata contain one as a member
// and forward to it instead of deriving from it, so the storage and its constructor exist once.
class Metadata_t : public MetadataIntf_t {
 public:
  Metadata_t() = default;
  // Taking the arguments by value and moving them lets a caller with temporaries, such as
  // MakeMetadata, hand its strings over without copying.
  Metadata_t(std::wstring name, std::wstring description, Tags_t tags, std::wstring thumbnailUrl)
      : mName(std::move(name)), mDescription(std::move(description)), mTags(std::move(tags)),
        mThumbnailUrl(std::move(thumbnailUrl)) {}
  std::wstring const& Name() const override { return mName; }
  std::wstring const& Description() const override { return mDescription; }
  Tags_t const& Tags() const override { return mTags; }
  std::wstring const& ThumbnailUrl() const override { return mThumbnailUrl; }

 private:
  std::wstring mName;
  std::wstring mDescription;
  Tags_t mTags;
  std::wstring mThumbnailUrl;
};

// The base is virtual so that a class joining this interface with another that also derives
// virtually from MetadataIntf_t holds one descriptive part and converts to it without ambiguity.
// The price is that static_cast cannot go back down from MetadataIntf_t; dynamic_cast is needed.
class GaugeMetadataIntf_t : public virtual MetadataIntf_t {
 public:
  // The gauge's size class as the service names it.
  enum class SizeDescriptor_t : int {
    // Also stands for a size that was missing or not recognised when an item was read.
    None = 0,
    // The values from here on are the widget's own size class plus one. The gauge builder casts by
    // that rule, so renumbering or inserting a size means changing it too.
    Small = 1,
    Medium = 2,
    Large = 3,
  };
  virtual SizeDescriptor_t SizeDescriptor() const = 0;
  // For metadata built from a widget this includes the auxiliary types as well as the supported
  // ones.
  virtual ValueDataTypes_t const& SupportedValueTypes() const = 0;
  virtual bool HasGraph() const = 0;
  virtual bool HasTrack() const = 0;
  virtual bool HasLogo() const = 0;
};

// Adds the gauge's own properties to a contained Metadata_t. All members are values, so copies are
// independent and can be handed between threads inside a closure, as the search callback does.
class GaugeMetadata_t : public GaugeMetadataIntf_t {
 public:
  // Gives empty texts, size None, no value types and all flags false, the same state that reading
  // an empty JSON object produces.
  GaugeMetadata_t() = default;
  GaugeMetadata_t(Metadata_t metadata, SizeDescriptor_t size, ValueDataTypes_t types, bool hasGraph, bool hasTrack,
                  bool hasLogo)
      : mMetadata(std::move(metadata)), mSize(size), mTypes(std::move(types)), mHasGraph(hasGraph),
        mHasTrack(hasTrack), mHasLogo(hasLogo) {}
  std::wstring const& Name() const override { return mMetadata.Name(); }
  std::wstring const& Description() const override { return mMetadata.Description(); }
  Tags_t const& Tags() const override { return mMetadata.Tags(); }
  std::wstring const& ThumbnailUrl() const override { return mMetadata.ThumbnailUrl(); }
  SizeDescriptor_t SizeDescriptor() const override { return mSize; }
  ValueDataTypes_t const& SupportedValueTypes() const override { return mTypes; }
  bool HasGraph() const override { return mHasGraph; }
  bool HasTrack() const override { return mHasTrack; }
  bool HasLogo() const override { return mHasLogo; }

 private:
  Metadata_t mMetadata;
  SizeDescriptor_t mSize = SizeDescriptor_t::None;
  ValueDataTypes_t mTypes;
  bool mHasGraph = false;
  bool mHasTrack = false;
  bool mHasLogo = false;
};

// Describes the published package and not its content. It has no common base with MetadataIntf_t,
// so the bundle classes derive from both sides, and each side has its own virtual destructor to
// allow deletion through either.
class BundleMetadataIntf_t {
 public:
  virtual ~BundleMetadataIntf_t();
  // The number the service gave the bundle, or 0 when the metadata was built locally or the item
  // had none.
  virtual uint32_t ServerId() const = 0;
  // The identity that downloads go by: Manager_t passes this text, not ServerId, to the download
  // task.
  virtual std::wstring const& Guid() const = 0;
  virtual std::wstring const& Owner() const = 0;
  // Wider than the 16-bit version constants, so a number sent by the service is kept as it came
  // and not cut to 16 bits.
  virtual int RendererVersion() const = 0;
  // Called "payload" in the JSON, both when read and when written.
  virtual std::wstring const& BundleUrl() const = 0;
};

class BundleMetadata_t : public BundleMetadataIntf_t {
 public:
  BundleMetadata_t() = default;
  BundleMetadata_t(uint32_t serverId, std::wstring guid, std::wstring owner, int rendererVersion,
                   std::wstring bundleUrl)
      : mServerId(serverId), mGuid(std::move(guid)), mOwner(std::move(owner)), mRendererVersion(rendererVersion),
        mBundleUrl(std::move(bundleUrl)) {}
  uint32_t ServerId() const override { return mServerId; }
  std::wstring const& Guid() const override { return mGuid; }
  std::wstring const& Owner() const override { return mOwner; }
  int RendererVersion() const override { return mRendererVersion; }
  std::wstring const& BundleUrl() const override { return mBundleUrl; }

 private:
  uint32_t mServerId = 0;
  std::wstring mGuid;
  std::wstring mOwner;
  // A default object claims the current version and not 0, which matches what MakeBundleMetadata
  // assumes for an item without the member.
  int mRendererVersion = gcGaugeRendererVersion;
  std::wstring mBundleUrl;
};

// Joins a bundle part and a gauge part by holding both and forwarding each accessor to the one
// that owns it. One object can thus be passed to functions that take either interface, as the
// upload writer does. A pure method added to GaugeMetadataIntf_t must be forwarded both here and
// in GaugeMetadata_t, or these classes become abstract and no longer compile.
class GaugeBundleMetadata_t : public GaugeMetadataIntf_t, public BundleMetadataIntf_t {
 public:
  GaugeBundleMetadata_t() = default;
  GaugeBundleMetadata_t(BundleMetadata_t bundle, GaugeMetadata_t gauge)
      : mBundle(std::move(bundle)), mGauge(std::move(gauge)) {}
  std::wstring const& Name() const override { return mGauge.Name(); }
  std::wstring const& Description() const override { return mGauge.Description(); }
  Tags_t const& Tags() const override { return mGauge.Tags(); }
  std::wstring const& ThumbnailUrl() const override { return mGauge.ThumbnailUrl(); }
  SizeDescriptor_t SizeDescriptor() const override { return mGauge.SizeDescriptor(); }
  ValueDataTypes_t const& SupportedValueTypes() const override { return mGauge.SupportedValueTypes(); }
  bool HasGraph() const override { return mGauge.HasGraph(); }
  bool HasTrack() const override { return mGauge.HasTrack(); }
  bool HasLogo() const override { return mGauge.HasLogo(); }
  uint32_t ServerId() const override { return mBundle.ServerId(); }
  std::wstring const& Guid() const override { return mBundle.Guid(); }
  std::wstring const& Owner() const override { return mBundle.Owner(); }
  int RendererVersion() const override { return mBundle.RendererVersion(); }
  std::wstring const& BundleUrl() const override { return mBundle.BundleUrl(); }

 private:
  BundleMetadata_t mBundle;
  GaugeMetadata_t mGauge;
};

// Derives virtually for the same reason as GaugeMetadataIntf_t.
class TemplateMetadataIntf_t : public virtual MetadataIntf_t {
 public:
  // Free text taken from the item as it stands; it is not checked against any list of known
  // activities.
  virtual std::wstring const& Activity() const = 0;
};

// The template counterpart of GaugeMetadata_t, where the activity is the only property beyond the
// descriptive part.
class TemplateMetadata_t : public TemplateMetadataIntf_t {
 public:
  TemplateMetadata_t() = default;
  TemplateMetadata_t(Metadata_t metadata, std::wstring activity)
      : mMetadata(std::move(metadata)), mActivity(std::move(activity)) {}
  std::wstring const& Name() const override { return mMetadata.Name(); }
  std::wstring const& Description() const override { return mMetadata.Description(); }
  Tags_t const& Tags() const override { return mMetadata.Tags(); }
  std::wstring const& ThumbnailUrl() const override { return mMetadata.ThumbnailUrl(); }
  std::wstring const& Activity() const override { return mActivity; }

 private:
  Metadata_t mMetadata;
  std::wstring mActivity;
};

// Built like GaugeBundleMetadata_t, but with the bundle interface as the first base. The
// interfaces therefore sit at different places in the two classes, so convert between them by type
// and not through an untyped pointer.
class TemplateBundleMetadata_t : public BundleMetadataIntf_t, public TemplateMetadataIntf_t {
 public:
  TemplateBundleMetadata_t() = default;
  TemplateBundleMetadata_t(BundleMetadata_t bundle, TemplateMetadata_t metadata)
      : mBundle(std::move(bundle)), mTemplate(std::move(metadata)) {}
  uint32_t ServerId() const override { return mBundle.ServerId(); }
  std::wstring const& Guid() const override { return mBundle.Guid(); }
  std::wstring const& Owner() const override { return mBundle.Owner(); }
  int RendererVersion() const override { return mBundle.RendererVersion(); }
  std::wstring const& BundleUrl() const override { return mBundle.BundleUrl(); }
  std::wstring const& Name() const override { return mTemplate.Name(); }
  std::wstring const& Description() const override { return mTemplate.Description(); }
  Tags_t const& Tags() const override { return mTemplate.Tags(); }
  std::wstring const& ThumbnailUrl() const override { return mTemplate.ThumbnailUrl(); }
  std::wstring const& Activity() const override { return mTemplate.Activity(); }

 private:
  BundleMetadata_t mBundle;
  TemplateMetadata_t mTemplate;
};

// Readers of one search-answer item. A member of a JSON type the JSON library cannot
// convert raises the library's error (Json::LogicError).
Metadata_t MakeMetadata(Json::Value const& item);
// The item must be a JSON object or null; indexing any other kind of value raises as well.
GaugeMetadata_t MakeGaugeMetadata(Json::Value const& item);
TemplateMetadata_t MakeTemplateMetadata(Json::Value const& item);
BundleMetadata_t MakeBundleMetadata(Json::Value const& item);
// Both parts are read from the same item, and an error in either one means that no metadata is
// returned at all.
GaugeBundleMetadata_t MakeGaugeBundleMetadata(Json::Value const& item);
TemplateBundleMetadata_t MakeTemplateBundleMetadata(Json::Value const& item);

// The metadata of a gauge or template about to be uploaded.
GaugeBundleMetadata_t MakeGaugeBundleMetadata(std::wstring const& guid, std::wstring const& owner,
                                              std::wstring const& name, std::wstring const& description,
                                              Tags_t const& tags, std::wstring const& bundleUrl,
                                              std::wstring const& thumbnailUrl, Widget_t const& gauge);
// Takes its values as given, while the gauge builder above throws Assert_t when the widget's size
// class lies outside 0 to 2.
TemplateBundleMetadata_t MakeTemplateBundleMetadata(std::wstring const& guid, std::wstring const& owner,
                                                    std::wstring const& name, std::wstring const& description,
                                                    Tags_t const& tags, std::wstring const& activity,
                                                    std::wstring const& bundleUrl, std::wstring const& thumbnailUrl);

// The upload form ("metadata.json"): the parts, and the whole under "kavoOverlay".
Json::Value MakeUploadJsonForMetadata(MetadataIntf_t const& metadata);
// Starts from the object made by MakeUploadJsonForMetadata and adds the gauge's members beside the
// descriptive ones, on the same level.
Json::Value MakeUploadJsonForGaugeMetadata(GaugeMetadataIntf_t const& metadata);
Json::Value MakeUploadJsonForTemplateMetadata(TemplateMetadataIntf_t const& metadata);
// Leaves out ServerId; the "id" it writes is the GUID.
Json::Value MakeUploadJsonForBundleMetadata(BundleMetadataIntf_t const& metadata);
// The result has the shape {"kavoOverlay": {"id", "owner", "rendererVersion", "payload", "gauges":
// [one gauge object]}}.
Json::Value MakeUploadJsonForGaugeBundleMetadata(GaugeBundleMetadata_t const& metadata);
Json::Value MakeUploadJsonForTemplateBundleMetadata(TemplateBundleMetadata_t const& metadata);

// The widget types a shared gauge supports: one per value type, plus the track and logo
// kinds when it has them.
std::set<WidgetType_t> SupportedWidgetTypes(GaugeMetadataIntf_t const& metadata);

}  // namespace share
}  // namespace hud
