/*
 * Checks the addresses handed to the system for web, mail and text messages, and the services that
 * open them. Every user text goes through percent encoding, so it can't end its own field and
 * begin another.
 */
#include "platform/services/url_services.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"line\nnext", "line%0Anext"},
      {"&body=x?y#z", "%26body%3Dx%3Fy%23z"},
      {"100%", "100%25"},
      {"\xc3\xa9", "%C3%A9"},  // é in UTF-8, byte by byte
      {"", ""},
  };
  // Encoding works on bytes, so one accented letter in UTF-8 gives two escapes.
  for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.out) << c.in;
}

TEST(MailUrl, EncodesSubjectAndBodySoNoFieldCanBeAdded) {
  const std::string url =
      mailUrl({.to = "help@example.org", .subject = "Harvora Feedback", .body = "Hi&cc=x\nbye"});
  // The ampersand and equals sign in the body become %26 and %3D, leaving just the two separators
  // that mailUrl writes itself.
  EXPECT_EQ(url, "mailto:help@example.org?subject=Harvora%20Feedback&body=Hi%26cc%3Dx%0Abye");
}

TEST(MailUrl, AnAddressCannotCarryItsOwnFields) {
  // The at sign stays readable while the question mark is encoded, so the copy field becomes part
  // of the address.
  EXPECT_EQ(mailUrl({.to = "a@b.org?bcc=c@d.org"}), "mailto:a@b.org%3Fbcc%3Dc@d.org?subject=&body=");
}

TEST(SmsUrl, EncodesNumberAndBody) {
  EXPECT_EQ(smsUrl({.to = "+44 20", .body = "Play Harvora!"}), "sms:%2B44%2020?body=Play%20Harvora%21");
}

TEST(RecordingUrlServices, KeepsEveryCallAndAnswersAsTold) {
  RecordingUrlServices urls;
  EXPECT_TRUE(urls.openUrl("https://example.org/"));
  // The answer changes only what is returned; the refused calls are still recorded.
  urls.answer = false;
  EXPECT_FALSE(urls.composeMail({.to = "a@b.org", .subject = "s"}));
  EXPECT_FALSE(urls.composeText({.body = "b"}));
  ASSERT_EQ(urls.urls.size(), 1u);
  EXPECT_EQ(urls.urls[0], "https://example.org/");
  ASSERT_EQ(urls.mails.size(), 1u);
  EXPECT_EQ(urls.mails[0].subject, "s");
  ASSERT_EQ(urls.texts.size(), 1u);
  EXPECT_EQ(urls.texts[0].body, "b");
}

TEST(DesktopUrlServices, RefusesAnEmptyAddressOrMissingSupportAddress) {
  // Neither reaches SDL_OpenURL, so nothing opens.
  DesktopUrlServices urls;
  EXPECT_FALSE(urls.openUrl(""));
  EXPECT_FALSE(urls.composeMail({.subject = "Harvora Feedback"}));
}

}  // namespace
}  // namespace hv
