#include "pasta.h"

#include <QDir>
#include <QString>
#include <cctype>

namespace pasta {

const char* const instalacao = "c:\\quorel\\domino";

std::string pastadojogo(const std::string& atual) {
  if (!atual.empty() && std::toupper(static_cast<unsigned char>(atual[0])) == 'C')
    return instalacao;
  return atual;
}

void ajusta() {
  const std::string atual = QDir::currentPath().toStdString();
  const std::string alvo = pastadojogo(atual);
  if (alvo != atual) QDir::setCurrent(QString::fromStdString(alvo));
}

}  // namespace pasta
