#pragma once
// Windows only (wincrypt): a test's certificate among the roots this user's system trusts, as a
// real authority is, while the object lives. Under wine only: Windows would ask the user first.
// Wine's chain engine, once made, does not see roots added later: each case runs in a process of
// its own under ctest.

#include <QByteArray>
#include <QSslCertificate>

#include <windows.h>
#include <wincrypt.h>

namespace teste {

class confiavel {
 public:
  explicit confiavel(const QSslCertificate& c) : der_(c.toDer()) {
    loja_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!loja_) return;
    CertAddEncodedCertificateToStore(loja_, X509_ASN_ENCODING,
                                     reinterpret_cast<const BYTE*>(der_.constData()),
                                     DWORD(der_.size()), CERT_STORE_ADD_REPLACE_EXISTING, &ctx_);
    // Written through at once, so that the chain engine's own handle on the store sees it.
    CertControlStore(loja_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
  }
  ~confiavel() {
    if (ctx_) CertDeleteCertificateFromStore(ctx_);
    if (loja_) {
      CertControlStore(loja_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
      CertCloseStore(loja_, 0);
    }
  }
  bool ok() const { return ctx_ != nullptr; }
  // Takes the certificate out of the roots, where an earlier run that died may have left it.
  static void esquece(const QSslCertificate& c) {
    confiavel t(c);
  }
  confiavel(const confiavel&) = delete;
  confiavel& operator=(const confiavel&) = delete;

 private:
  QByteArray der_;
  HCERTSTORE loja_ = nullptr;
  PCCERT_CONTEXT ctx_ = nullptr;
};

}  // namespace teste
