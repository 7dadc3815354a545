/*
 * Picks the working folder and moves the process there: the choice itself touches no disk, taking
 * the check as a parameter, and ajusta supplies the real folders and check.
 */
#include "pasta.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "nomes.h"

namespace pasta {

std::string pastadojogo(const std::string& atual, const std::string& propria,
                        const std::function<bool(const std::string&)>& temgravacoes) {
  // Empty is ruled out first, since QDir reads an empty path as the current folder.
  if (!propria.empty() && temgravacoes(propria)) return propria;
  return atual;
}

bool temgravacoes(const std::string& pasta) {
  const QDir d(QString::fromStdString(pasta));
  for (const std::string& n : nomes::catalogo())
    if (QFileInfo::exists(d.filePath(QString::fromStdString(n)))) return true;
  return false;
}

void ajusta(const std::string& propria) {
  const std::string atual = QDir::currentPath().toStdString();
  const std::string alvo = pastadojogo(atual, propria, temgravacoes);
  if (alvo != atual) QDir::setCurrent(QString::fromStdString(alvo));
}

void ajusta() {
  // Qt knows the program's folder only once an application object exists; before that, the empty
  // string keeps the current folder.
  ajusta(QCoreApplication::instance() ? QCoreApplication::applicationDirPath().toStdString()
                                      : std::string());
}

}  // namespace pasta
