/*
 * Builds the settings screen in code and keeps two preferences in the standard user defaults: the
 * goal text under "Value" and the unit word under "Unit". loadView must run before viewDidLoad,
 * which uses every control that loadView creates. viewDidLoad fills the field from "Value", and
 * goalChangeAllowed vets each later change. It also picks the segment from "Unit" and has
 * colourSegments tint it. SAVE writes only the goal, and back writes only the unit before
 * dismissing, so a goal edit that was never saved is dropped.
 */
#include "maps/SettingsViewController.h"

#include "common/ArabicFrame.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

// colourSegments paints the chosen segment kGrey and the other one kBlue.
const Color kBlue = Color::rgba(0, 0.6313725, 0.8823529, 1);
const Color kGrey = Color::rgba(0.4, 0.4, 0.4, 1);

}  // namespace

// Counts with platform::characterCount, not the byte size. For example "10000" passes, "1000000"
// is refused, and "1000000\n" passes because of the line break.
bool SettingsViewController::goalChangeAllowed(const std::string& newText) {
    return newText.find('\n') != std::string::npos || platform::characterCount(newText) <= 6;
}

void SettingsViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    // The layout hangs off the root width. With w = 320 the full rows are 280 wide, and the two
    // half labels are 140 wide at x 20 and x 160.
    const double w = root->bounds().width();
    backButton = Button::withType(ButtonType::Custom);
    backButton->setFrame(Rect(0, 20, 60, 40));
    backButton->setTitle("Back");
    button = Button::withType(ButtonType::Custom);
    button->setFrame(Rect(10, 70, 40, 40));
    myGoal = std::make_shared<Label>(Rect(20, 120, w - 40, 30));
    dailyGoal = std::make_shared<Label>(Rect(20, 160, w - 40, 30));
    goalTextField = std::make_shared<TextField>(Rect(20, 195, w - 40, 40));
    steLbl = std::make_shared<Label>(Rect(20, 250, w / 2 - 20, 30));
    avgLbl = std::make_shared<Label>(Rect(w / 2, 250, w / 2 - 20, 30));
    numLbl = std::make_shared<Label>(Rect(20, 285, w - 40, 30));
    numLbl->text = "0";
    distLbl = std::make_shared<Label>(Rect(20, 330, w - 40, 30));
    segment = std::make_shared<SegmentedControl>(std::vector<std::string>{"KM", "ML"});
    segment->setFrame(Rect(20, 365, w - 40, 35));
    btn = Button::withType(ButtonType::Custom);
    btn->setFrame(Rect(20, 420, w - 40, 44));
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             backButton, button, myGoal, dailyGoal, goalTextField, steLbl, avgLbl, numLbl, distLbl, segment, btn})
        root->addSubview(v);
    // action turns a member function into a tap handler that locks the weak pointer first. The
    // controls therefore never keep the screen alive, and a tap after it is gone does nothing. The
    // cast holds because weak comes from this object.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto action = [weak](void (SettingsViewController::*step)()) {
        return [weak, step] {
            if (auto s = weak.lock()) (static_cast<SettingsViewController&>(*s).*step)();
        };
    };
    btn->addTarget("save:", action(&SettingsViewController::save));
    backButton->addTarget("back:", action(&SettingsViewController::back));
    segment->addTarget("segmentClicked:", action(&SettingsViewController::segmentClicked), ControlEvent::ValueChanged);
}

void SettingsViewController::viewDidLoad() {
    button->setFrame(ArabicFrame::setSupportArabic(button->frame(), view()->frame()));
    myGoal->text = localized("My Goal");
    dailyGoal->text = localized("Daily Goal");
    steLbl->text = localized("Steps");
    avgLbl->text = localized("Average");
    distLbl->text = localized("Distance");
    btn->setTitle(localized("SAVE"));
    goalTextField->placeholder = localized("Enter Value");

    for (const auto& l : {myGoal, dailyGoal, steLbl, avgLbl, distLbl}) l->font = Font::named("Oswald-Light", 20);
    goalTextField->font = Font::named("Oswald-Light", 20);
    numLbl->font = Font::named("Oswald-Light", 25);
    // This comes after the loop so that the italic font replaces the one the loop gave dailyGoal.
    dailyGoal->font = Font::named("System-Italic", 20);
    for (auto state : {ControlState::Normal, ControlState::Highlighted, ControlState::Selected})
        segment->setTitleColor(Color::white(), state);

    auto& defaults = platform::UserDefaults::standard();
    // Only a stored "KM" selects segment 0. A stored "ML", any other string or no value at all
    // selects segment 1.
    segment->setSelectedSegmentIndex(defaults.stringForKey("Unit") == std::optional<std::string>("KM") ? 0 : 1);
    colourSegments(segment->selectedSegmentIndex());

    goalTextField->text = defaults.stringForKey("Value").value_or("");
    // The aliasing shared_ptr shares ownership of the whole controller while pointing at its
    // delegate base. shared_from_this needs the screen to be held by a shared_ptr already.
    goalTextField->delegate =
        std::shared_ptr<TextFieldDelegate>(shared_from_this(), static_cast<TextFieldDelegate*>(this));
    goalTextField->shouldChange = [](const std::string& newText) { return goalChangeAllowed(newText); };
}

void SettingsViewController::colourSegments(int chosen) {
    // Any index other than 0 or 1, or a segment with fewer than two subviews, leaves the colours
    // as they are.
    if (chosen != 0 && chosen != 1) return;
    const auto& parts = segment->subviews();
    if (parts.size() < 2) return;
    const Color first = chosen == 0 ? kGrey : kBlue, second = chosen == 0 ? kBlue : kGrey;
    // Tint and background alike.
    parts[0]->tintColor = first;
    parts[0]->setBackgroundColor(first);
    parts[1]->tintColor = second;
    parts[1]->setBackgroundColor(second);
}

void SettingsViewController::segmentClicked() { colourSegments(segment->selectedSegmentIndex()); }

void SettingsViewController::save() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(goalTextField->text, "Value");
    defaults.synchronize();
}

void SettingsViewController::back() {
    auto& defaults = platform::UserDefaults::standard();
    // Index 1 stores "ML", and any other index stores "KM". The value is written before the
    // dismissal.
    defaults.setString(segment->selectedSegmentIndex() == 1 ? "ML" : "KM", "Unit");
    defaults.synchronize();
    dismissViewController(true);
}

void SettingsViewController::textFieldDidEndEditing(TextField& field) { field.resignFirstResponder(); }

void SettingsViewController::touchesBegan() { view()->endEditing(); }

}  // namespace tovimar
