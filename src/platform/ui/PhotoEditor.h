#pragma once
// The photo-editor package's editor screen: it takes an image, lets the user
// work on it with its tools, and reports the finished image to its delegate,
// which closes it. Cancel closes the editor itself (dismissed, animated) and
// tells nobody; when the editor sits on an image picker's stack, that closes
// the picker with it. It works presented modally or pushed onto a picker.
//
// Here the user is the host (`editor done|cancel`) or a test. The stand-in has
// one tool, always applied on Done: the picture turned to grey, so a finished
// edit is visibly another picture. A finished or cancelled edit is recorded as
// an "edit" event.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class PhotoEditorViewController;

class PhotoEditorDelegate {
public:
    virtual ~PhotoEditorDelegate() = default;
    // The user finished: `image` is the edited picture. The editor stays on
    // screen until the delegate closes it.
    virtual void photoEditorDidFinishWithImage(PhotoEditorViewController& editor, const Image& image) = 0;
};

class PhotoEditorViewController : public ViewController {
public:
    explicit PhotoEditorViewController(Image image, std::weak_ptr<PhotoEditorDelegate> delegate = {});
    std::string className() const override { return "PhotoEditorViewController"; }
    void loadView() override;

    const Image& image() const { return image_; }
    std::weak_ptr<PhotoEditorDelegate> delegate;

    // The user taps Done: the delegate hears the edited picture (`edited`, or
    // the editor's own tool applied to the picture). False once the editor has
    // finished or been cancelled, or when the picture cannot be read.
    bool done(std::optional<Image> edited = std::nullopt);
    // The user taps Cancel: the editor closes itself, animated.
    bool cancel();
    bool finished() const { return finished_; }

    // The editor the user sees: presented in front, or on top of the stack of
    // the image picker in front.
    static std::shared_ptr<PhotoEditorViewController> visibleEditor();

private:
    Image image_;
    bool finished_ = false;
    std::shared_ptr<ImageView> imageView_;
};

// The stand-in's tool: the picture in grey (same size, alpha kept).
std::optional<Image> greyImage(const Image& image);

}  // namespace platform::ui
