#pragma once

#include <QString>

class IniStore;

// The access password as kept in filesetting.ini [passwd] passwd: an Argon2id hash in
// libsodium's self-describing text form. A value not in that form is a plain password
// written by an older installation; it is compared exactly until the next save hashes it.
namespace PasswordCheck {

// True when the stored value is a hash (and not a plain password).
bool isHashed(const QString &stored);

// Argon2id hash of the password (interactive limits); empty when hashing failed.
QString hash(const QString &password);

// Compares an entered password with a stored value in either form, in constant time.
bool matches(const QString &entered, const QString &stored);

// The stored value of the locator's password key, or the installation's initial password
// (plain) when the key is missing. A locator that is there but cannot be read gives a hashed
// form that no password matches.
QString storedPassword(const IniStore &locator);

// The stored form of a password that could not be read: no password matches it.
QString hiddenPassword();

// Writes the password to the locator in hashed form.
bool storePassword(IniStore &locator, const QString &password);

} // namespace PasswordCheck
