#pragma once
// The fixture of the queue tests: a fresh queue on the device-less player and a clip folder.

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <memory>
#include <thread>

#include "apoio.h"
#include "mplib.h"

namespace testesom {

using relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline long long ms(relogio::duration d) {
  return std::chrono::duration_cast<milliseconds>(d).count();
}

inline milliseconds entre(const mplib::registro& a, const mplib::registro& b) {
  return std::chrono::duration_cast<milliseconds>(b.quando - a.quando);
}

// The journal entry of the given kind and name, the n-th of them.
inline const mplib::registro* achado(mplib::registro::tipo t, const std::string& nome, int n = 0) {
  for (const auto& r : mplib::diario())
    if (r.t == t && r.nome == nome && n-- == 0) return &r;
  return nullptr;
}

class fila : public ::testing::Test {
 protected:
  void SetUp() override {
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorsemsom());
  }
  void TearDown() override { mplib::reinicia(); }

  // Clips named in the table, each of the length given.
  void clipes(const std::vector<std::pair<std::string, int>>& lista) {
    pasta_ = std::make_unique<apoio::pastaclipes>(std::vector<std::string>{});
    for (const auto& [nome, duracao] : lista) pasta_->poe(nome, duracao);
  }
  apoio::pastaclipes& pasta() { return *pasta_; }

 private:
  std::unique_ptr<apoio::pastaclipes> pasta_;
};

}  // namespace testesom
