/*
 * Builds mailto: and sms: addresses from percent-encoded fields and hands them to SDL, or stores
 * the request and returns a preset answer in the recording class. On the desktop both composers
 * end in openUrl, so the empty check and the log line for a refusal sit in one place. True means
 * that SDL took the address, not that a message was sent.
 */
#include "platform/services/url_services.h"

#include <SDL.h>

#include "platform/log.h"

namespace hv {

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed: without the cast a byte such as 0xC3 would be negative, and its
    // shifted value would index before kHex. As unsigned it becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string mailUrl(const MailMessage& mail) {
  // The address keeps its "@" readable: mail handlers accept it either way, people read it better.
  std::string to = percentEncode(mail.to);
  // The search resumes just after the "@" written. A "%40" typed literally in the address was
  // encoded to "%2540", which does not match, so it stays as typed.
  for (std::size_t at = to.find("%40"); at != std::string::npos; at = to.find("%40", at + 1))
    to.replace(at, 3, "@");
  return "mailto:" + to + "?subject=" + percentEncode(mail.subject) + "&body=" + percentEncode(mail.body);
}

std::string smsUrl(const TextMessage& message) {
  return "sms:" + percentEncode(message.to) + "?body=" + percentEncode(message.body);
}

bool DesktopUrlServices::openUrl(std::string_view url) {
  if (url.empty()) {
    log::line("Open address: no address is configured");
    return false;
  }
  // SDL_OpenURL needs a terminated string, which a string_view does not promise.
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    // The scheme only: an address may carry a mail body or a token.
    log::line("Open address: the system could not open a {} address ({})", text.substr(0, text.find(':')),
              SDL_GetError());
    return false;
  }
  return true;
}

bool DesktopUrlServices::composeMail(const MailMessage& mail) {
  if (mail.to.empty() && !mail.recipientsLater) {
    log::line("Mail: no support address is configured");
    return false;
  }
  return openUrl(mailUrl(mail));
}

bool DesktopUrlServices::composeText(const TextMessage& message) {
  return openUrl(smsUrl(message));
}

bool RecordingUrlServices::openUrl(std::string_view url) {
  urls.emplace_back(url);
  return answer;
}

bool RecordingUrlServices::composeMail(const MailMessage& mail) {
  mails.push_back(mail);
  return answer;
}

bool RecordingUrlServices::composeText(const TextMessage& message) {
  texts.push_back(message);
  return answer;
}

}  // namespace hv
