#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QObject>

#include "export/ExportPlatform.h"
#include "export/ExportPreset.h"
#include "export/ExportRatio.h"

namespace pelmora {

// Which family of size the export sheet has chosen: a ratio, a platform, or a custom size.
// Two kinds are equal when case and payload are.
class ExportSizeKind {
public:
    struct Custom {
        bool operator==(const Custom&) const = default;
    };

    static ExportSizeKind ratio(ExportRatio ratio) { return ExportSizeKind(ratio); }
    static ExportSizeKind platform(ExportPlatform platform) { return ExportSizeKind(platform); }
    static ExportSizeKind custom() { return ExportSizeKind(Custom{}); }

    bool isRatio() const { return std::holds_alternative<ExportRatio>(value_); }
    bool isPlatform() const { return std::holds_alternative<ExportPlatform>(value_); }
    bool isCustom() const { return std::holds_alternative<Custom>(value_); }
    std::optional<ExportRatio> asRatio() const;
    std::optional<ExportPlatform> asPlatform() const;

    bool operator==(const ExportSizeKind&) const = default;

private:
    using Value = std::variant<ExportRatio, ExportPlatform, Custom>;
    explicit ExportSizeKind(Value value) : value_(value) {}
    Value value_;
};

// The state of the export sheet's size controls: the kind, the doubled scale of a ratio and
// the two custom texts exactly as typed, so an invalid entry stays visible and editable.
// Neither the scale nor the texts are reset when the kind changes. Every assignment, also of
// the value already held, calls `onChange` afterwards; the signals fire only for real changes.
// Main thread only.
class ExportSizeChoice : public QObject {
    Q_OBJECT
public:
    explicit ExportSizeChoice(const ExportPreset& preset, QObject* parent = nullptr);

    const ExportSizeKind& kind() const { return kind_; }
    bool doubled() const { return doubled_; }
    const std::string& customWidth() const { return customWidth_; }
    const std::string& customHeight() const { return customHeight_; }

    void setKind(const ExportSizeKind& value);
    void setDoubled(bool value);
    void setCustomWidth(std::string value);
    void setCustomHeight(std::string value);

    void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }

    // The size the choice stands for; none while a custom text is not a valid size.
    std::optional<ExportPreset> preset() const;

    static constexpr const char* initialCustomWidth = "1600";
    static constexpr const char* initialCustomHeight = "900";

signals:
    void kindChanged();
    void doubledChanged();
    void customWidthChanged();
    void customHeightChanged();

private:
    void changed();

    ExportSizeKind kind_ = ExportSizeKind::ratio(ExportRatio::automatic);
    bool doubled_ = false;
    std::string customWidth_ = initialCustomWidth;
    std::string customHeight_ = initialCustomHeight;
    std::function<void()> onChange_;
};

}  // namespace pelmora
