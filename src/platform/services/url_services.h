#pragma once
// Opening addresses outside the game: web pages, the store page, the mail composer and the text
// message composer. Each call says whether the system took the address.
//
//   DesktopUrlServices urls;                       // SDL_OpenURL with https:, mailto: and sms:
//   urls.composeMail({.to = support, .subject = "Harvora Feedback", .body = text});
//
// Mail and message fields are percent-encoded into the address, so no text can add a field.
#include <string>
#include <string_view>
#include <vector>

namespace hv {

struct MailMessage {
  std::string to;
  std::string subject;
  std::string body;
  // The player picks the recipients in the composer (an invitation to friends); otherwise a mail
  // without `to` is refused.
  bool recipientsLater = false;
  // A picture to attach (a path). A "mailto:" address cannot carry one, so the desktop leaves it out.
  std::string attachment;
};

struct TextMessage {
  std::string to;  // a phone number; may be empty
  std::string body;
};

class UrlServices {
 public:
  virtual ~UrlServices() = default;
  // False when the address is empty or the system refused it.
  virtual bool openUrl(std::string_view url) = 0;
  virtual bool composeMail(const MailMessage& mail) = 0;
  virtual bool composeText(const TextMessage& message) = 0;
};

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (so a space is %20, a newline %0A).
std::string percentEncode(std::string_view text);
// "mailto:TO?subject=...&body=..." with the address and both fields percent-encoded.
std::string mailUrl(const MailMessage& mail);
// "sms:TO?body=..." with the number and the body percent-encoded.
std::string smsUrl(const TextMessage& message);

// Hands every address to the system's handler with SDL_OpenURL.
class DesktopUrlServices final : public UrlServices {
 public:
  bool openUrl(std::string_view url) override;
  bool composeMail(const MailMessage& mail) override;
  bool composeText(const TextMessage& message) override;
};

// Keeps every address it is given, in order, and answers with `answer`.
class RecordingUrlServices final : public UrlServices {
 public:
  bool openUrl(std::string_view url) override;
  bool composeMail(const MailMessage& mail) override;
  bool composeText(const TextMessage& message) override;

  std::vector<std::string> urls;  // what openUrl was given
  std::vector<MailMessage> mails;
  std::vector<TextMessage> texts;
  bool answer = true;
};

}  // namespace hv
