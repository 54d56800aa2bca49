#pragma once

#include <map>
#include <optional>

#include <QObject>

#include "look/FrameStyle.h"
#include "platform/image/Image.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

// Small pictures of the shot on stage in every frame style, for the frame panel's tiles.
// All five are rendered together in one background job at utility priority and published at
// once; a newer refresh supersedes an older one, whose pictures are never shown. Lives on the
// main thread; every public call and every change of images() happens there.
class FrameThumbnails : public QObject {
    Q_OBJECT

public:
    using Pictures = std::map<FrameStyle, platform::Image>;

    // The widest the shrunk shot may be, in pixels.
    static constexpr int pictureWidth = 120;

    explicit FrameThumbnails(platform::TaskRunner& runner, QObject* parent = nullptr);
    ~FrameThumbnails() override;

    // The finished pictures by style; a style without an entry has none (yet).
    const Pictures& images() const { return images_; }

    // Empties images() and starts rendering the pictures of `shot`; any earlier refresh still
    // running is cancelled and publishes nothing. Returns at once.
    void refresh(const platform::Image& shot);

    // The background work of one refresh: the shot shrunk to at most pictureWidth pixels
    // wide, bare for `none` and in each style's chrome for the others. A style whose drawing
    // fails is left out; nothing at all when the shot cannot be shrunk. Stops early, with what
    // it has, once `cancellation` is set. Any thread.
    static Pictures render(const platform::Image& shot,
                           const platform::Cancellation& cancellation = {});

signals:
    // Emitted after every change of images().
    void imagesChanged();

private:
    void publish(Pictures pictures);

    platform::TaskRunner& runner_;
    Pictures images_;
    std::optional<platform::Cancellation> task_;
};

}  // namespace pelmora
