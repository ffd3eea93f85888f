#pragma once
// The mail compose sheet: recipients, copies, blind copies, subject, body
// (plain text or HTML) and attachments, prepared by the app; the user sends,
// saves a draft, cancels, or the send fails. The delegate hears the result and
// dismisses the sheet. What was sent is recorded as a "mail" event.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"

namespace platform::ui {

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

struct MailAttachment {
    std::string data;
    std::string mimeType;
    std::string fileName;
};

class MailComposer;

class MailComposeDelegate {
public:
    virtual ~MailComposeDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MailComposer& controller, MailComposeResult result,
                                                          const std::optional<Error>& error) = 0;
};

class MailComposer : public ComposerViewController {
public:
    MailComposer();
    std::string className() const override { return "MailComposer"; }

    // Whether the device has a mail account set up.
    static bool canSendMail();

    void setToRecipients(std::vector<std::string> list) { to_ = std::move(list); }
    void setCcRecipients(std::vector<std::string> list) { cc_ = std::move(list); }
    void setBccRecipients(std::vector<std::string> list) { bcc_ = std::move(list); }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setMessageBody(std::string body, bool isHTML) {
        body_ = std::move(body);
        html_ = isHTML;
    }
    void addAttachmentData(std::string data, std::string mimeType, std::string fileName);

    const std::vector<std::string>& toRecipients() const { return to_; }
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    const std::vector<std::string>& bccRecipients() const { return bcc_; }
    const std::string& subject() const { return subject_; }
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return html_; }
    const std::vector<MailAttachment>& attachments() const { return attachments_; }

    std::weak_ptr<MailComposeDelegate> mailComposeDelegate;

    // Send -> Sent, Save -> Saved, Cancel -> Cancelled, Fail -> Failed.
    bool finish(ComposeAnswer answer) override;
    // The mail as one line: recipients, subject, body and attachments.
    std::string describeMail() const;

protected:
    std::string sheetTitle() const override { return "New Message"; }
    std::string sheetContent() const override;

private:
    std::vector<std::string> to_, cc_, bcc_;
    std::string subject_;
    std::string body_;
    bool html_ = false;
    std::vector<MailAttachment> attachments_;
};

}  // namespace platform::ui
