#pragma once
// The services with --no-services: every call does nothing and writes nothing. Init still calls
// its completion and then reports initialised, so start-up runs the same path as with services.

#include "services/Services.h"

namespace qw {

class DisabledServices final : public Services,
                               public SocialAnalytics,
                               public ProgressionAnalytics,
                               public InstallAttribution,
                               public InterstitialAds {
 public:
  SocialAnalytics& Social() override { return *this; }
  ProgressionAnalytics& Progression() override { return *this; }
  InstallAttribution& Attribution() override { return *this; }
  InterstitialAds& Ads() override { return *this; }

  bool IsInitialized() const override { return m_initialized; }
  void Init(std::function<void()> onInitComplete) override {
    m_initialized = true;
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override {}
  void LogAppEvent(std::string_view, std::optional<float>, const std::map<std::string, std::string>&) override {}

  void Initialize() override {}
  void OnAppStarted() override {}
  void OnAppEnded() override {}
  void AddProgressionEvent(ProgressionStatus, std::string_view, int) override {}

  void SetDevKey(std::string_view) override {}
  void SetAppId(std::string_view) override {}
  void TrackAppLaunch() override {}

  void RequestInterstitial() override {}
  bool IsShowing() const override { return false; }

 private:
  bool m_initialized = false;
};

}  // namespace qw
