/*
 * Shows the image under Cancel and Done buttons and ends the edit at most once: Done hands the
 * delegate an edited image (greyImage by default) and leaves closing to it, Cancel dismisses the
 * editor itself, and both record an edit event.
 */
#include "platform/ui/PhotoEditor.h"

#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace platform::ui {

std::optional<Image> greyImage(const Image& image) {
    auto pixels = image.pixels();
    if (!pixels) return std::nullopt;
    auto& rgba = pixels->rgba;
    // Alpha, every fourth byte, is left as it is; the bound stops before a partial pixel at the
    // end.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Luma of the sRGB primaries, in whole numbers so every run gives the same bytes.
        unsigned grey = (299u * rgba[i] + 587u * rgba[i + 1] + 114u * rgba[i + 2] + 500u) / 1000u;
        // Pure red (255, 0, 0) gives (76245 + 500) / 1000 = 76, the added 500 rounding to the
        // nearest whole.
        rgba[i] = rgba[i + 1] = rgba[i + 2] = static_cast<unsigned char>(grey);
    }
    auto out = Image::fromPixels(pixels->width, pixels->height, rgba, image.scale);
    // An unnamed image comes back as "image (grey)".
    if (out) out->name = (image.name.empty() ? std::string("image") : image.name) + " (grey)";
    return out;
}

PhotoEditorViewController::PhotoEditorViewController(Image image, std::weak_ptr<PhotoEditorDelegate> delegate)
    : delegate(std::move(delegate)), image_(std::move(image)) {}

void PhotoEditorViewController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::black());
    double w = root->bounds().width(), h = root->bounds().height();
    imageView_ = std::make_shared<ImageView>(Rect(0, 64, w, h - 64));
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageView_->setImage(image_);
    root->addSubview(imageView_);
    auto cancelButton = Button::withType(ButtonType::System);
    cancelButton->setFrame(Rect(8, 20, 80, 44));
    cancelButton->setTitle("Cancel");
    // The buttons hold the editor weakly, so the view it owns does not keep it alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    cancelButton->addTarget("cancel", [weak] {
        if (auto self = std::static_pointer_cast<PhotoEditorViewController>(weak.lock())) self->cancel();
    });
    root->addSubview(cancelButton);
    auto doneButton = Button::withType(ButtonType::System);
    doneButton->setFrame(Rect(w - 88, 20, 80, 44));
    doneButton->setTitle("Done");
    doneButton->addTarget("done", [weak] {
        if (auto self = std::static_pointer_cast<PhotoEditorViewController>(weak.lock())) self->done();
    });
    root->addSubview(doneButton);
    setView(root);
}

bool PhotoEditorViewController::done(std::optional<Image> edited) {
    if (finished_) return false;
    // finished_ is set only once an image exists, so a picture that cannot be read leaves the
    // editor open for another try.
    if (!edited) edited = greyImage(image_);
    if (!edited) return false;
    finished_ = true;
    // The delegate closing the editor may drop the last reference to it; this holds it until the
    // call returns.
    auto keep = shared_from_this();
    record("edit", "finished " + formatNumber(edited->size.width) + "x" + formatNumber(edited->size.height));
    if (auto d = delegate.lock()) d->photoEditorDidFinishWithImage(*this, *edited);
    return true;
}

bool PhotoEditorViewController::cancel() {
    if (finished_) return false;
    finished_ = true;
    auto keep = shared_from_this();
    record("edit", "cancelled");
    dismissViewController(true);
    return true;
}

std::shared_ptr<PhotoEditorViewController> PhotoEditorViewController::visibleEditor() {
    // Front screens are checked in the order frontScreens gives; a finished editor is passed over,
    // so one that is closing is not returned.
    for (auto& screen : frontScreens()) {
        auto editor = std::dynamic_pointer_cast<PhotoEditorViewController>(screen);
        if (!editor)
            if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(screen))
                editor = std::dynamic_pointer_cast<PhotoEditorViewController>(picker->topViewController());
        if (editor && !editor->finished()) return editor;
    }
    return nullptr;
}

}  // namespace platform::ui
