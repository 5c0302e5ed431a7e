/*
 * Turns failures of the credits services into the text a user reads. One function maps a kind,
 * status and message to a sentence; the constructor runs it once for the stored English text, and
 * errorDescription runs it again for the language asked for. Separate helpers cut a reply body
 * down to showable text and pick the description of a caught exception by its type, with a general
 * sentence as the last resort.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsEndpoints.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {
namespace {

std::string describe(VornCreditsError::Kind kind, int status, const std::string& message, VornLanguage language) {
  using Kind = VornCreditsError::Kind;
  // Copied into a string because a string_view cannot be joined to the literals with +.
  const std::string host(creditsEndpoints::portalHostName);
  switch (kind) {
    case Kind::insufficientCredits:
      return vornText("Insufficient Velmora Credits. Top up at " + host +
                          " or switch to your own API key / local Ollama.",
                      "Velmora Krediniz yetersiz. " + host +
                          " üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya "
                          "geçebilirsiniz.",
                      language);
    case Kind::serverError:
      // Bodies that may not be shown leave the message empty.
      return message.empty() ? "HTTP " + std::to_string(status)
                             : "HTTP " + std::to_string(status) + ": " + message;
    case Kind::signInFailed:
      // Returned as it was given, whatever the language, so the raiser must pass text already in
      // the user's language.
      return message;
    case Kind::invalidGatewayURL:
      return vornText("Invalid Velmora API gateway URL.", "Geçersiz Velmora API geçit adresi.", language);
    case Kind::notSignedIn:
      return vornText("Connect your " + host + " account first to use Velmora Credits.",
                      "Velmora Kredisi kullanmak için önce " + host + " hesabınızı bağlayın.", language);
    case Kind::unauthorized:
      return vornText("Your Velmora session expired. Please reconnect your " + host + " account.",
                      "Velmora oturumunuzun süresi doldu. Lütfen " + host + " hesabınızı yeniden bağlayın.",
                      language);
    case Kind::signInTimedOut:
      return vornText("Browser sign-in timed out. Please try connecting again.",
                      "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.", language);
    case Kind::signInCancelled:
      return vornText("Sign-in was cancelled.", "Hesap bağlantısı iptal edildi.", language);
  }
  return message;
}

// Byte length of the UTF-8 sequence that starts with `lead` (valid text).
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The ranges overlap the continuation bytes (0x80 to 0xBF would give 2), so the caller must
  // stand on the first byte of a sequence.
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

// english_ is built from the members and not from the parameters, since message has been moved
// from by then. It must stay declared after kind_, status_ and message_, because members are
// initialized in declaration order.
VornCreditsError::VornCreditsError(Kind kind, std::optional<int64_t> amount, int status, std::string message)
    : kind_(kind),
      amount_(amount),
      status_(status),
      message_(std::move(message)),
      english_(describe(kind_, status_, message_, VornLanguage::en)) {}

VornCreditsError VornCreditsError::insufficientCredits(std::optional<int64_t> amount) {
  return VornCreditsError(Kind::insufficientCredits, amount);
}

VornCreditsError VornCreditsError::serverError(int status, std::string message) {
  return VornCreditsError(Kind::serverError, std::nullopt, status, std::move(message));
}

VornCreditsError VornCreditsError::signInFailed(std::string message) {
  return VornCreditsError(Kind::signInFailed, std::nullopt, 0, std::move(message));
}

std::string VornCreditsError::errorDescription(VornLanguage language) const {
  return describe(kind_, status_, message_, language);
}

std::string VornCreditsError::errorDescription() const { return errorDescription(VornLanguage::current()); }

std::string creditsReplyExcerpt(std::string_view body, size_t limit) {
  if (!unicode::isValidUtf8(body)) {
    return {};
  }
  std::string excerpt;
  size_t characters = 0;
  size_t index = 0;
  while (index < body.size()) {
    const auto lead = static_cast<unsigned char>(body[index]);
    const size_t length = sequenceLength(lead);
    const bool c0OrDelete = lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F are C2 80 to C2 9F.
    const bool c1 = lead == 0xC2 && static_cast<unsigned char>(body[index + 1]) < 0xA0;
    if (!c0OrDelete && !c1) {
      // Tested before a character is added, so the mark appears only when something showable is
      // left out. With limit 2, "a", newline, "bc" gives "ab…", while "ab" and a newline gives
      // "ab", as removed characters do not count.
      if (characters == limit) {
        excerpt += "…";
        break;
      }
      excerpt.append(body.substr(index, length));
      ++characters;
    }
    // Moves by whole sequences, so the cut never splits a character.
    index += length;
  }
  return excerpt;
}

std::string creditsFailureDescription(const std::exception_ptr& failure, VornLanguage language) {
  try {
    // Rethrowing a null exception_ptr is undefined, so a null failure skips to the general
    // sentence below.
    if (failure) {
      std::rethrow_exception(failure);
    }
  } catch (const VornCreditsError& error) {
    return error.errorDescription(language);
  } catch (const VornHttpTransferError& error) {
    return error.localizedDescription(language);
  } catch (const VornCreditsDecodingError& error) {
    return error.localizedDescription(language);
  } catch (const VornCreditsAccountFileError& error) {
    return error.localizedDescription(language);
  } catch (...) {
  }
  return vornText("Something went wrong with the Velmora account.", "Velmora hesabında bir sorun oluştu.",
                  language);
}

std::string creditsFailureDescription(const std::exception_ptr& failure) {
  return creditsFailureDescription(failure, VornLanguage::current());
}

}  // namespace vorn
