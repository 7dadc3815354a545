#pragma once
// A certificate for 127.0.0.1 signed by its own key, made by the build machine's openssl for a
// test of TLS.

#include <QProcess>
#include <QString>

#include <string>

namespace apoio {

// Writes the certificate to crt and its key to key; what went wrong, or empty when both are made.
inline std::string autoassinado(const QString& crt, const QString& key) {
  QProcess o;
  o.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                      "-out", crt});
  if (!o.waitForFinished(30000)) return "openssl did not finish: " + o.errorString().toStdString();
  if (o.exitStatus() != QProcess::NormalExit || o.exitCode() != 0)
    return "openssl failed: " + o.readAllStandardError().toStdString();
  return {};
}

}  // namespace apoio
