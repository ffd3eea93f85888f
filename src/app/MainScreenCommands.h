#pragma once
// The main screen as its router's commands reach it: the router's narrow
// context (router::CommandContext), each answer forwarded to the screen or one
// of its roles, and what commands need of the app to the app delegate. The
// screen holds one, made before its router and gone after it; handed out for
// later calls, it shares the screen's lifetime.

#include "router/CommandContext.h"

namespace tovimar {

class MainViewController;

class MainScreenCommands final : public router::CommandContext {
public:
    explicit MainScreenCommands(MainViewController& screen) : screen_(screen) {}

    void evaluatePageCall(const platform::MarkedText& script) override;
    const std::shared_ptr<platform::ui::WebView>& webView() const override;
    std::weak_ptr<router::CommandContext> later() override;
    std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate() override;

    WebsiteViews& website() override;
    WebsiteLogin& login() override;
    MainScreenAds& ads() override;
    BeaconRanging& beacons() override;
    MainScreenPush& push() override;
    router::RouterState& state() override;
    const ScreenConfiguration& configuration() const override;
    const AudioHandBack& audio() const override;

    void loadDataFromXML() override;
    void removeSplashScreen() override;
    void setM_pAppName(const std::string& name) override;
    void useBottomLayout() override;
    void setCheckFristTimeClick(bool open) override;
    void handBackAudioPlayer(std::shared_ptr<platform::AudioPlayer> player) override;
    void setTrackCount(std::int64_t index) override;

    // The app delegate's token store and push history.
    ManagedObjectContext* tokenStore() override;
    const PushHistory& pushHistory() const override;

private:
    platform::ui::ViewController& presenter() override;
    MainViewController& screen_;  // owns this object
};

}  // namespace tovimar
