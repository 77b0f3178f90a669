#pragma once
// A connection cipher file's text as the host writes it: AES-192 keyed with
// SHA-1(pass phrase) and four zero bytes, CFB-8 from the encrypted zero
// block, in Base64.

#include <QByteArray>

QByteArray EncipherConnectionText(const QByteArray &plain, const QByteArray &passPhrase);
