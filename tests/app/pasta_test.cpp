#include "pasta.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "apoio.h"

namespace {

TEST(Pasta, RegraDoDiscoC) {
  struct caso {
    std::string atual;
    std::string pasta;
  };
  const std::vector<caso> casos = {
      {"c:\\quorel\\domino", "c:\\quorel\\domino"},
      {"c:\\", "c:\\quorel\\domino"},
      {"C:\\Program Files\\Jogos", "c:\\quorel\\domino"},
      {"c:\\windows\\system32", "c:\\quorel\\domino"},
      {"C:/Users/ana", "c:\\quorel\\domino"},
      {"d:\\jogos\\domino", "d:\\jogos\\domino"},
      {"D:\\", "D:\\"},
      {"\\\\servidor\\jogos\\domino", "\\\\servidor\\jogos\\domino"},
      {"/home/ana/zumbar/voz", "/home/ana/zumbar/voz"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(pasta::pastadojogo(c.atual), c.pasta) << c.atual;
}

TEST(Pasta, AquiAPastaAtualFica) {
  apoio::pastaclipes clipes(std::vector<std::string>{});
  const QString antes = QDir::currentPath();
  pasta::ajusta();
  EXPECT_EQ(QDir::currentPath(), antes);
}

}  // namespace
