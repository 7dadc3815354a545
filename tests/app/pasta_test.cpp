#include "pasta.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <set>
#include <string>
#include <vector>

#include "apoio.h"
#include "nomes.h"

namespace {

// The program's own folder wins when it holds the recordings, wherever it is: a drive other
// than C:, a folder of C: beside an install folder, a network path. Otherwise the current folder
// stays.
TEST(Pasta, APastaPropriaQuandoTemAsGravacoes) {
  const std::set<std::string> comgravacoes = {"d:\\jogos\\domino", "c:\\Jogos de teste\\zumbar",
                                              "\\\\servidor\\jogos", "/usr/lib/zumbar/voz",
                                              "c:\\quorel\\domino"};
  auto tem = [&](const std::string& p) { return comgravacoes.count(p) > 0; };
  struct caso {
    std::string atual, propria, pasta;
  };
  const std::vector<caso> casos = {
      {"c:\\windows\\system32", "c:\\Jogos de teste\\zumbar", "c:\\Jogos de teste\\zumbar"},
      {"c:\\quorel\\domino", "c:\\Jogos de teste\\zumbar", "c:\\Jogos de teste\\zumbar"},
      {"C:\\", "d:\\jogos\\domino", "d:\\jogos\\domino"},
      {"c:\\Users\\ana", "\\\\servidor\\jogos", "\\\\servidor\\jogos"},
      {"c:\\Users\\ana", "c:\\quorel\\domino", "c:\\quorel\\domino"},
      // No recordings beside the program: a launcher took it where they are.
      {"/usr/share/zumbar/voz", "/usr/lib/zumbar", "/usr/share/zumbar/voz"},
      {"c:\\Users\\ana", "c:\\vazia", "c:\\Users\\ana"},
      {"d:\\", "", "d:\\"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(pasta::pastadojogo(c.atual, c.propria, tem), c.pasta)
        << c.atual << " | " << c.propria;
}

TEST(Pasta, UmaGravacaoDoCatalogoBasta) {
  {
    apoio::pastaclipes vazia(std::vector<std::string>{"outra.wav"});
    EXPECT_FALSE(pasta::temgravacoes(vazia.pasta()));
  }
  apoio::pastaclipes uma(std::vector<std::string>{nomes::catalogo().back()});
  EXPECT_TRUE(pasta::temgravacoes(uma.pasta()));
  EXPECT_FALSE(pasta::temgravacoes(uma.pasta() + "/nao-existe"));
}

TEST(Pasta, SemGravacoesAoLadoDoProgramaAPastaAtualFica) {
  ASSERT_FALSE(pasta::temgravacoes(QCoreApplication::applicationDirPath().toStdString()));
  apoio::pastaclipes clipes(std::vector<std::string>{});
  const QString antes = QDir::currentPath();
  pasta::ajusta();
  EXPECT_EQ(QDir::currentPath(), antes);
}

TEST(Pasta, ComGravacoesNaPastaDoProgramaVaiParaEla) {
  apoio::pastaclipes programa(std::vector<std::string>{nomes::catalogo().front()});
  const std::string propria = programa.pasta();
  apoio::pastaclipes outra(std::vector<std::string>{});  // current folder, restored afterwards
  pasta::ajusta(propria);
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(QString::fromStdString(propria)).canonicalFilePath());
}

}  // namespace
