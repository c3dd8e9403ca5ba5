#include "common/passwordcheck.h"

#include "common/inistore.h"
#include "installationsettings.h"

#include <QFileInfo>

#include <sodium.h>

#include <cstring>

namespace {

const QString PasswordSection = QStringLiteral("passwd");
const QString PasswordKey = QStringLiteral("passwd");

// sodium_init() is itself safe to call from several threads; the static makes it once.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wipes a UTF-8 copy of a password when it goes out of scope.
class SecretBytes
{
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) { }
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return (unsigned long long)m_bytes.size(); }

private:
    QByteArray m_bytes;
};

} // namespace

bool PasswordCheck::isHashed(const QString &stored)
{
    // The prefixes crypto_pwhash_str_verify() accepts.
    return stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX))
        || stored.startsWith(QLatin1StringView(crypto_pwhash_argon2i_STRPREFIX));
}

QString PasswordCheck::hash(const QString &password)
{
    if (!sodiumReady())
        return {};
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordCheck::matches(const QString &entered, const QString &stored)
{
    if (!sodiumReady())
        return false;
    const SecretBytes secret(entered);
    if (isHashed(stored)) {
        const QByteArray form = stored.toLatin1();
        char buffer[crypto_pwhash_STRBYTES] = {};
        if (form.size() >= qsizetype(sizeof buffer))
            return false;
        std::memcpy(buffer, form.constData(), size_t(form.size()));
        return crypto_pwhash_str_verify(buffer, secret.data(), secret.size()) == 0;
    }
    // A plain stored password: compare digests of equal length, so that neither the
    // position of the first difference nor the lengths show in the time taken.
    const SecretBytes plain(stored);
    unsigned char enteredDigest[crypto_generichash_BYTES];
    unsigned char storedDigest[crypto_generichash_BYTES];
    crypto_generichash(enteredDigest, sizeof enteredDigest,
                       reinterpret_cast<const unsigned char *>(secret.data()), secret.size(),
                       nullptr, 0);
    crypto_generichash(storedDigest, sizeof storedDigest,
                       reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), nullptr,
                       0);
    return sodium_memcmp(enteredDigest, storedDigest, sizeof enteredDigest) == 0;
}

QString PasswordCheck::storedPassword(const IniStore &locator)
{
    // A locator that is there but cannot be read, or is no settings file (a folder, a link
    // leading nowhere or in a loop, binary garbage), hides the password; falling back to
    // the well-known initial password would let anyone out. A bare hash prefix matches
    // nothing. Only a missing file or a settings file without the key has none.
    const QFileInfo info(locator.path());
    const bool there = info.exists() || info.isSymLink();
    if ((there && !info.isFile()) || !locator.isReadable() || !locator.isSettingsText())
        return hiddenPassword();
    return locator.readString(PasswordSection, PasswordKey,
                              QString::fromUtf8(InstallationSettings::InitialPassword));
}

QString PasswordCheck::hiddenPassword()
{
    return QString::fromLatin1(crypto_pwhash_argon2id_STRPREFIX);
}

bool PasswordCheck::storePassword(IniStore &locator, const QString &password)
{
    const QString hashed = hash(password);
    if (hashed.isEmpty())
        return false;
    return locator.writeString(PasswordSection, PasswordKey, hashed);
}
