#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "look/BeautifySettings.h"
#include "look/Look.h"
#include "look/ScreenshotColors.h"
#include "platform/image/Image.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

// One small picture of the current screenshot in every look, for the looks panel. The
// screenshot is shrunk once, then rendered in each look strictly one after another at
// utility priority; each picture is published on the main thread as soon as it is ready.
// Lives on the main thread; every public call and every change of images() happens there.
class LookThumbnails : public QObject {
    Q_OBJECT

public:
    // Renders the shrunk screenshot in a look's settings; nothing when the render fails.
    // Called on worker threads, one call at a time.
    using Renderer = std::function<std::optional<platform::Image>(const platform::Image& screenshot,
                                                                  const BeautifySettings& settings)>;
    // The looks to show, in order; called on the main thread once per run.
    using LookList = std::function<std::vector<Look>()>;

    // The widest a shrunk screenshot may be, in pixels.
    static constexpr int shrunkWidth = 220;

    // The application's thumbnails: the shared task runner, every look, the real render.
    explicit LookThumbnails(QObject* parent = nullptr);
    LookThumbnails(platform::TaskRunner& runner, LookList looks, Renderer renderer,
                   QObject* parent = nullptr);
    ~LookThumbnails() override;

    // The finished thumbnails by look id; a look without an entry has none yet.
    const std::map<std::string, platform::Image>& images() const { return images_; }

    // Whether a run was started and not cleared since (it may have finished).
    bool hasTask() const { return task_.has_value(); }

    // Starts over: cancels the running run, empties images() unless `keep` is set, and
    // starts a new run that renders every look (untilted when `flat`). Returns at once.
    void refresh(const platform::Image& screenshot, bool flat, bool keep);

    // Cancels the running run, drops it and empties images().
    void clear();

    // The image no wider than `maxWidth` pixels: itself when it is not wider (however
    // tall), otherwise scaled to that width keeping its proportions, at least one row high.
    // Nothing when the smaller bitmap cannot be made.
    static std::optional<platform::Image> downscaled(const platform::Image& image, int maxWidth);

    // The thumbnail render: the whole composition at scale 1, no output aspect, without
    // the render cache; a render error gives nothing.
    static std::optional<platform::Image> renderThumbnail(const platform::Image& screenshot,
                                                          const BeautifySettings& settings);

signals:
    // Emitted after every change of images().
    void imagesChanged();

private:
    struct Run;

    void startRun(const std::shared_ptr<Run>& run);
    void renderNext(const std::shared_ptr<Run>& run);
    void finishLook(const std::shared_ptr<Run>& run, std::optional<platform::Image> image);
    void emptyImages();

    platform::TaskRunner& runner_;
    LookList looks_;
    Renderer renderer_;
    std::map<std::string, platform::Image> images_;
    std::optional<platform::Cancellation> task_;
};

}  // namespace pelmora
