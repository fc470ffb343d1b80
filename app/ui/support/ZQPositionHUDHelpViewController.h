#pragma once

// The help panel that opens below the position HUD: a small dark panel
// with a few lines on how to drag the position (or the movement path) and
// a close button. It zooms out of its centre when it opens and back into it
// when it closes; the close button also stops it from opening by itself
// ("ShowPositionHUDHelp" becomes false).
//
//   ZQPositionHUDHelpViewController help;
//   help.showViewBelowPositionHUD(hud);     // the HUD stays the panel's until it hides
//   ...
//   help.hideView();
//
// Main thread only.

#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>
#include <string_view>

class QAbstractButton;

namespace tarnovel {

inline constexpr std::string_view kShowPositionHUDHelpKey = "ShowPositionHUDHelp";

// What the panel asks of the position HUD it opens below.
class PositionHUDHelpHost {
 public:
  virtual ~PositionHUDHelpHost() = default;
  // The HUD's view; the panel goes into its superview.
  virtual QWidget* hudView() = 0;
  // The HUD's tracking area, in the HUD view's coordinates: the panel is
  // centred under it.
  virtual QRectF trackingRect() const = 0;
  virtual bool hasMovementPath() const = 0;
  virtual bool wantsSlowAnimations() const = 0;
  virtual bool isShown() const = 0;
};

// The panel's root view.
class ZQPositionHUDHelpView final : public platform::ui::LayerView {
 public:
  explicit ZQPositionHUDHelpView(QWidget* parent = nullptr);
  // Clicks and scrolls on the panel stay with it.
  void mouseDown(const platform::ui::Event& event) override;
  void scrollWheel(const platform::ui::Event& event) override;
};

class ZQPositionHUDHelpViewController final : public platform::ui::ViewController {
 public:
  // The corner radius of the HUDs' accessory panels.
  static constexpr double kCornerRadius = 10;
  static constexpr double kTextWidth = 240;

  ZQPositionHUDHelpViewController();
  ~ZQPositionHUDHelpViewController() override;

  // The HUD the panel is shown for, null while hidden.
  PositionHUDHelpHost* positionHUDController() const { return hud_; }
  void showViewBelowPositionHUD(PositionHUDHelpHost* hud);
  void hideView();
  // The close button's action.
  void closeHUD();

  // The panel's parts (null before the view is built).
  const std::shared_ptr<platform::ui::Layer>& panelLayer() const { return panel_; }
  QAbstractButton* closeButton() const { return closeButton_; }
  const QString& text() const { return text_; }
  bool isShadowShown() const;

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  class TextLayer;
  std::shared_ptr<platform::ui::Animation> zoom(bool appearing, double duration) const;

  PositionHUDHelpHost* hud_ = nullptr;
  std::shared_ptr<platform::ui::Layer> panel_;
  std::shared_ptr<TextLayer> textLayer_;
  QPointer<QAbstractButton> closeButton_;
  QString text_;
  // Bumped by each show and hide: a completion of an older one does nothing.
  std::uint64_t generation_ = 0;
};

}  // namespace tarnovel
