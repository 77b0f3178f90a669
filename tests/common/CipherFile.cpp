/*
 * Enciphers text as the header describes. The SHA-1 of the pass phrase fills the first 20 of the
 * 24 key bytes, and one zero block enciphered under ECB gives the IV. CFB-8 then runs over the
 * text, and the result is Base64.
 */
#include "tests/common/CipherFile.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

QByteArray EncipherConnectionText(const QByteArray &plain, const QByteArray &passPhrase)
{
    unsigned char key[24] = {};
    SHA1(reinterpret_cast<const unsigned char *>(passPhrase.constData()), size_t(passPhrase.size()), key);
    unsigned char iv[16] = {}, zero[16] = {};
    int n = 0;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_192_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, iv, &n, zero, 16);
    EVP_EncryptInit_ex(ctx, EVP_aes_192_cfb8(), nullptr, key, iv);
    // CFB-8 adds no padding, so the cipher text is exactly as long as the plain text.
    QByteArray out(plain.size(), '\0');
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out.toBase64();
}
