#include "shell/gem_pack_row.h"

#include "online/store_module.h"
#include "platform/runtime.h"
#include "ui/popup_window.h"

namespace hv {

GemPackRow makeGemPackRow(const UiContext& ui, Group& parent, GemPackRowOptions options) {
  Display& display = ui.runtime.display();
  GemPackRow row;
  row.group = display.group(&parent);
  auto icon = display.image(row.group.get(), options.icon);
  icon->name = "icon";
  icon->x = -250;
  // Pack icons are drawn large; the share badge is small: both fill about 150 units.
  const float side = std::max(icon->width(), icon->height());
  if (side > 0) icon->xScale = icon->yScale = 150 / side;
  auto amount = display.embossedText(
      row.group.get(),
      {.text = "+" + std::to_string(options.jewels), .font = PopupWindow::kNumberFont, .fontSize = 60});
  amount->name = "amount";
  amount->color = PopupWindow::kSubtitleColour;
  amount->x = -60;
  amount->y = -22;
  auto word = display.embossedText(row.group.get(),
                                   {.text = "Gems", .font = PopupWindow::kMessageFont, .fontSize = 40});
  word->name = "word";
  word->color = PopupWindow::kTextColour;
  word->x = -60;
  word->y = 34;
  row.button = newButton(ui, row.group.get(),
                         {.background = "green_button",
                          .label = ButtonLabel{.text = options.buttonText, .size = 40},
                          .onRelease = [onBuy = std::move(options.onBuy)](Button&) {
                            if (onBuy) onBuy();
                          }});
  row.button->name = "buy";
  row.button->x = 200;
  row.button->xScale = row.button->yScale = 0.85f;
  return row;
}

GemPackRow makeGemPackRow(const UiContext& ui, Group& parent, const GemPack& pack,
                          std::function<void()> onBuy) {
  auto row = makeGemPackRow(ui, parent,
                            {.icon = pack.icon,
                             .jewels = pack.jewels,
                             .buttonText = pack.price.value_or("BUY"),
                             .onBuy = std::move(onBuy)});
  row.group->name = pack.id;
  return row;
}

}  // namespace hv
