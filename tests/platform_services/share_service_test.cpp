/*
 * Checks when share callbacks run: the recording service holds each call until the test answers
 * it, while the clipboard service without a window answers inside the call itself.
 */
#include "platform/services/share_service.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace hv {
namespace {

TEST(RecordingShareService, AnswersEachCallOnceInOrder) {
  RecordingShareService share;
  std::vector<std::string> heard;
  share.share("first", [&](ShareResult r) { heard.push_back("first " + std::to_string(int(r))); });
  share.share("second", [&](ShareResult r) { heard.push_back("second " + std::to_string(int(r))); });
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(share.answer(ShareResult::CopiedToClipboard));
  EXPECT_TRUE(share.answer(ShareResult::Failed));
  // Two calls were made and both are answered, so a third answer finds nothing waiting and returns
  // false instead of calling a callback twice.
  EXPECT_FALSE(share.answer(ShareResult::Shared));
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 2"}));
  EXPECT_EQ(share.texts, (std::vector<std::string>{"first", "second"}));
}

TEST(ClipboardShareService, WithoutAWindowSaysItFailedAndTellsTheCaller) {
  log::Capture logs;
  ClipboardShareService share;
  std::optional<ShareResult> result;
  share.share("text", [&](ShareResult r) { result = r; });
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, ShareResult::Failed);
  EXPECT_TRUE(logs.contains("clipboard is unavailable"));
}

}  // namespace
}  // namespace hv
