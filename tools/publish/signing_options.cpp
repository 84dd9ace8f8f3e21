/*
 * Reads the signing options and prepares the signing of a publication. The PublicationSigning
 * constructor does everything that can be refused early, the expiry and then the key, so a wrong
 * option shows up before anything is published. Apply runs once the folder's content is in place,
 * and either signs it or removes an old statement.
 */
#include "tools/publish/signing_options.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "base/format.h"
#include "formats/signed_statement.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"

namespace rovane::tools {
namespace {

bool ParseInt(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "30x" fails, as does a number too large for 64 bits. A
    // minus sign is accepted here; ParseExpiry refuses the negative amount.
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<int64_t> ParseUtc(const std::string& text) {
    std::tm parts{};
    const char* end = nullptr;
    // The length picks the format, so "2026-7-1" is no date. A duration of ten characters such as
    // "864000000s" fails at the first dash and is then read as a duration.
    if (text.size() == 10) {
        end = strptime(text.c_str(), "%Y-%m-%d", &parts);
    } else if (text.size() == 20 && text.back() == 'Z') {
        end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    }
    if (end == nullptr || *end != '\0') return std::nullopt;
    // timegm takes the parts as UTC, so the machine's time zone has no influence.
    return static_cast<int64_t>(timegm(&parts));
}

}  // namespace

void AddSigningOptions(CLI::App& command, SigningOptions& options) {
    command
        .add_option(
            "--sign-key", options.keyFile,
            "sign the publication with this private key (NAME.key from `rovane keygen`): writes ver.sig")
        ->type_name("NAME.key");
    command
        .add_option("--expires", options.expires,
                    "until when the signed statement holds: a duration (30d, 12h, 90m, 3600s) or a UTC date "
                    "(2026-07-01 or 2026-07-01T12:00:00Z)")
        ->capture_default_str();
}

int64_t ParseExpiry(const std::string& text, int64_t now) {
    // Dates are tried first and returned as they are, even when past; the constructor below
    // refuses those.
    if (auto date = ParseUtc(text)) return *date;
    int64_t unit = 1;
    std::string_view number = text;
    if (!number.empty()) {
        switch (number.back()) {
            case 'd':
                unit = 86400;
                break;
            case 'h':
                unit = 3600;
                break;
            case 'm':
                unit = 60;
                break;
            case 's':
                unit = 1;
                break;
            // Zero marks a text without a unit letter: its last character stays part of the number
            // and the unit becomes seconds. So "3600" is 3600 seconds, while "30d" becomes 30 *
            // 86400 = 2592000.
            default:
                unit = 0;
                break;
        }
        if (unit != 0)
            number.remove_suffix(1);
        else
            unit = 1;
    }
    int64_t amount = 0;
    // Dividing the limit by the unit avoids an overflow in the test itself. The product stays
    // within half the 64-bit range, which leaves room to add the current time.
    if (!ParseInt(number, amount) || amount <= 0 || amount > INT64_MAX / unit / 2) {
        throw std::invalid_argument(
            base::Format("--expires '{0}' is neither a positive duration (30d, 12h, 90m, 3600s) nor a UTC "
                         "date (2026-07-01)",
                         text));
    }
    return now + amount * unit;
}

PublicationSigning::PublicationSigning(const SigningOptions& options) {
    // Without a key file the expiry is not even parsed. The null _key is what tells Apply that the
    // publication is unsigned.
    if (options.keyFile.empty()) return;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    _expires = ParseExpiry(options.expires, now);
    if (_expires <= now)
        throw std::invalid_argument(base::Format("--expires '{0}' lies in the past", options.expires));
    _key = std::make_unique<tools::SigningKey>(tools::SigningKey::LoadFile(options.keyFile));
}

// Defined here because unique_ptr needs the complete SigningKey to delete it, and the header only
// declares that class.
PublicationSigning::~PublicationSigning() = default;

std::string PublicationSigning::Apply(const std::string& folder, const std::string& patchFolder) const {
    if (!_key) {
        tools::PublicationSigner::RemoveStatement(folder);
        return {};
    }
    auto statement = tools::PublicationSigner::Sign(folder, *_key, _expires, patchFolder);
    return base::Format("signed version {0} with key {1}, valid until {2}", statement.version, statement.key,
                        formats::SignedStatement::TimeText(statement.expires));
}

}  // namespace rovane::tools
