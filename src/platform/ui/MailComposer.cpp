/*
 * Gives the mail compose sheet its recorded and displayed text and reports how it ended. The
 * setters fill the fields, describeMail() turns them into the one line that goes with the "mail"
 * record, and sheetContent() gives the plain text shown on the sheet. finish() maps the user's
 * answer to a result, records it, and tells the delegate, once only.
 */
#include "platform/ui/MailComposer.h"

#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

namespace {

// Each item is quoted with quoteText and the items are joined by ", " inside brackets. An empty
// vector gives "[]".
std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoteText(items[i]);
    return out + "]";
}

}  // namespace

MailComposer::MailComposer() = default;

bool MailComposer::canSendMail() { return ComposeAccounts::current().mail; }

void MailComposer::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
    attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

// cc, bcc and the attachments appear only when non-empty. Each attachment shows its quoted file
// name, its MIME type and the byte count of its data.
std::string MailComposer::describeMail() const {
    std::string line = "to " + list(to_);
    if (!cc_.empty()) line += " cc " + list(cc_);
    if (!bcc_.empty()) line += " bcc " + list(bcc_);
    line += " subject " + quoteText(subject_) + (html_ ? " html body " : " body ") + quoteText(body_);
    if (!attachments_.empty()) {
        line += " attachments [";
        for (std::size_t i = 0; i < attachments_.size(); ++i) {
            const auto& a = attachments_[i];
            line += (i ? ", " : "") + quoteText(a.fileName) + " " + a.mimeType + " " + std::to_string(a.data.size()) +
                    " bytes";
        }
        line += "]";
    }
    return line;
}

// Unlike describeMail(), the text is unquoted and leaves out bcc.
std::string MailComposer::sheetContent() const {
    std::string text = "To: ";
    for (std::size_t i = 0; i < to_.size(); ++i) text += (i ? ", " : "") + to_[i];
    if (!cc_.empty()) {
        text += "\nCc: ";
        for (std::size_t i = 0; i < cc_.size(); ++i) text += (i ? ", " : "") + cc_[i];
    }
    text += "\nSubject: " + subject_ + "\n\n" + body_;
    for (const auto& a : attachments_) text += "\n[" + a.fileName + "]";
    return text;
}

bool MailComposer::finish(ComposeAnswer answer) {
    // A second call returns false and neither records anything nor calls the delegate.
    if (finished_) return false;
    finished_ = true;
    MailComposeResult result = MailComposeResult::Cancelled;
    std::optional<Error> error;
    switch (answer) {
        case ComposeAnswer::Send:
            result = MailComposeResult::Sent;
            record("mail", "sent " + describeMail());
            break;
        case ComposeAnswer::Save:
            result = MailComposeResult::Saved;
            record("mail", "saved as a draft " + describeMail());
            break;
        case ComposeAnswer::Cancel:
            result = MailComposeResult::Cancelled;
            record("mail", "cancelled");
            break;
        case ComposeAnswer::Fail:
            result = MailComposeResult::Failed;
            error = Error{"MailErrorDomain", 1, "The message could not be sent.", ""};
            record("mail", "failed " + describeMail());
            break;
    }
    // The shared reference keeps this composer alive while the delegate, which may dismiss the
    // sheet, runs. This requires the composer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    // When the delegate is gone, the result is still recorded but nobody is told.
    if (auto d = mailComposeDelegate.lock()) d->mailComposeControllerDidFinishWithResult(*this, result, error);
    return true;
}

}  // namespace platform::ui
