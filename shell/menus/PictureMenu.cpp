#include "shell/menus/PictureMenu.h"

#include <exception>

#include "platform/core/Log.h"
#include "common/widgets/Widgets.h"

namespace velunta {

ContainerPtr ContentPictureLoader::load(Container& layer, const PictureRequest& request, Settled settled) {
    auto holder = std::make_shared<Container>();
    holder->setName(request.name);
    holder->setX(request.x);
    holder->setY(request.y);
    holder->setVisible(false);
    holder->setAlpha(0);
    holder->setMouseChildren(false);
    layer.addChild(holder);

    const std::string path = request.folder + request.file;
    const bool exists = m_context.contentExists(path);
    trace("PICTURE: ", path + (exists ? " EXISTS" : " MISSING"));
    if (!exists) {
        settled(Outcome::Missing, path, *holder);
        return holder;
    }
    std::weak_ptr<bool> generation = m_generation;
    std::weak_ptr<Container> weak = holder;
    try {
        auto loadHandle = m_context.toolkit().loadPicture(
            path,
            [this, generation, weak, request, settled](PicturePtr picture, int width, int height) {
                auto h = weak.lock();
                if (!generation.lock() || !h)
                    return;
                auto view = m_context.toolkit().makePicture(std::move(picture));
                sizePicture(*view, width, height, request.targetWidth, request.targetHeight, request.sizing);
                h->addChild(view);
                settled(Outcome::Loaded, {}, *h);
            },
            [generation, weak, settled](const std::string& error) {
                auto h = weak.lock();
                if (!generation.lock() || !h)
                    return;
                settled(Outcome::Failed, error, *h);
            });
        m_loads.push_back(std::move(loadHandle));
    } catch (const std::exception& e) {
        settled(Outcome::StartFailed, e.what(), *holder);
    }
    return holder;
}

void ContentPictureLoader::closeAll() {
    m_generation = std::make_shared<bool>(true);
    for (auto& l : m_loads)
        if (l)
            l->close();
    m_loads.clear();
}

void ContentPictureLoader::sizePicture(DisplayObject& picture, int width, int height, float tw, float th,
                                       PictureSizing sizing) {
    const bool stretch = sizing != PictureSizing::WidthOnly && tw > 0 && th > 0;
    if (stretch && width > 0 && height > 0) {
        picture.setScaleX(tw / float(width));
        picture.setScaleY(th / float(height));
    } else if (stretch) {
        // Nothing to stretch from: a picture without pixels stays as it is.
    } else if (tw > 0 && width > 0) {
        picture.setScale(tw / float(width));
    } else if (sizing == PictureSizing::StretchElseWidthElseHeight && th > 0 && height > 0) {
        picture.setScale(th / float(height));
    }
}

void ContentPictureLoader::showHolder(DisplayObject* holder) {
    if (!holder)
        return;
    holder->setVisible(true);
    holder->setAlpha(1);
}

void ContentPictureLoader::traceFailure(const std::string& prefix, Outcome outcome, const std::string& file,
                                        const std::string& detail) {
    if (outcome == Outcome::Missing)
        trace(prefix + " FILE NOT FOUND: ", file);
    else if (outcome == Outcome::StartFailed)
        trace(prefix + " LOAD EXCEPTION: ", file + " " + detail);
    else if (outcome == Outcome::Failed)
        trace(prefix + " ASSET ERROR: ", file + " " + detail);
}

} // namespace velunta
