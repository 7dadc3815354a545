/*
 * Keeps one table: its seats, who holds them, and the match played there. A request from a seated
 * person enters through pede, which hands it to the method for its kind; a move goes to partida_
 * for the rules, publica tells every seat, and anda then plays on until a connected person must
 * move. Replies leave through envia_, addressed by the connection stored in the seat, so a seat
 * must be filled before it is written to and answered before it is cleared. Seats count from 1 and
 * 0 means none, while lugares_ is indexed from 0.
 */
#include "mesa.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace servidor {

namespace {

QJsonArray numeros(const std::vector<int>& v) {
  QJsonArray a;
  for (int n : v) a.append(n);
  return a;
}

// Takes the pieces in the order given and leaves the form of each one to protocolo::escreve.
QJsonArray pedras(const std::vector<pedra>& v) {
  QJsonArray a;
  for (const pedra& p : v) a.append(protocolo::escreve(p));
  return a;
}

// A pair's two seats, the lower first.
QJsonArray dupla(int a, int b) { return QJsonArray{std::min(a, b), std::max(a, b)}; }

QString laid(int a, int b) { return QStringLiteral("%1-%2").arg(a).arg(b); }

protocolo::erro falha(const char* codigo, const char* motivo) {
  return {QLatin1String(codigo), QLatin1String(motivo)};
}

}  // namespace

// Four random words of 32 bits become 32 hex digits. Each word is padded to eight, so 0x1f is
// written 0000001f; without that the length would vary and different words could join into the
// same text.
QString novobilhete() {
  quint32 bits[4];
  QRandomGenerator::system()->fillRange(bits);
  QString s;
  for (quint32 b : bits) s += QStringLiteral("%1").arg(b, 8, 16, QLatin1Char('0'));
  return s;
}

// Collects the differing bits of every character instead of stopping at the first, so the time
// does not tell how much of a ticket was right. Two empty strings do not match, so a seat whose
// ticket was cleared cannot be claimed with an empty one.
bool mesmobilhete(const QString& a, const QString& b) {
  if (a.size() != b.size() || a.isEmpty()) return false;
  unsigned diferenca = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diferenca |= a[i].unicode() ^ b[i].unicode();
  return diferenca == 0;
}

mesa::mesa(QString codigo, int jogadores, bool duplas, envio envia, quint64 semente)
    : codigo_(std::move(codigo)),
      jogadores_(jogadores),
      duplas_(duplas),
      envia_(std::move(envia)),
      semente_(semente) {}

// Derived from partida_ alone: a finished match stays in place, and the phase stays fim, until
// comeca puts a new one there.
QString mesa::fase() const {
  if (!partida_) return QStringLiteral("espera");
  return partida_->partidaacabou() ? QStringLiteral("fim") : QStringLiteral("jogo");
}

bool mesa::alguemligado() const {
  for (const lugar& l : lugares_)
    if (l.q == quem::pessoa && l.conexao) return true;
  return false;
}

// Counts people whose connection dropped too, as they may still come back with their ticket; only
// those who left for good are out.
int mesa::pessoas() const {
  int n = 0;
  for (const lugar& l : lugares_) n += l.q == quem::pessoa && !l.saiu ? 1 : 0;
  return n;
}

// Worked out anew for each turn, so a person who drops out is played for at once and gets the next
// turn back on returning, with nothing to switch.
bool mesa::pelocomputador(int a) const {
  const lugar& l = assento(a);
  return l.q == quem::computador || (l.q == quem::pessoa && (l.conexao == 0 || l.saiu));
}

// A message for a seat without a connection is dropped, not queued; volta makes up for it by
// sending the whole state.
void mesa::manda(int a, const QJsonObject& o) {
  const lugar& l = assento(a);
  if (l.q == quem::pessoa && l.conexao) envia_(l.conexao, QString::fromUtf8(protocolo::texto(o)));
}

void mesa::atodos(const QJsonObject& o) { atodos(QString::fromUtf8(protocolo::texto(o))); }

// Takes finished text, so a message is serialised once however many seats receive it.
void mesa::atodos(const QString& t) {
  for (const lugar& l : lugares_)
    if (l.q == quem::pessoa && l.conexao) envia_(l.conexao, t);
}

// Puts the request's id into the answer, when it had one, so the client can match the two.
void mesa::responde(int a, QJsonObject o, const protocolo::pedido& p) {
  if (p.id) o.insert(QLatin1String("id"), static_cast<double>(*p.id));
  manda(a, o);
}

void mesa::recusa(int a, const protocolo::erro& e, const protocolo::pedido& p) {
  manda(a, protocolo::mensagemerro(e, protocolo::nome(p.t), p.id));
}

// Sent to everyone after a change of seats, connections or phase. It names the people but carries
// no tickets, which go only to their own seat in mandasentado.
void mesa::mandalugares() {
  QJsonArray lista;
  for (int a = 1; a <= jogadores_; ++a) {
    const lugar& l = assento(a);
    const char* q = l.q == quem::pessoa ? "pessoa" : l.q == quem::computador ? "computador" : "livre";
    lista.append(QJsonObject{{"assento", a},
                             {"quem", QLatin1String(q)},
                             {"nome", l.nome},
                             {"ligado", l.q == quem::pessoa && l.conexao != 0 && !l.saiu}});
  }
  atodos({{"tipo", "lugares"},
          {"codigo", codigo_},
          {"jogadores", jogadores_},
          {"duplas", duplas_},
          {"fase", fase()},
          {"criador", criador_},
          {"assentos", lista}});
}

// Seat a gets its own hand, and of the others only how many pieces they hold. Before the first
// match the same keys are sent with empty values and ends of -1, so a client reads one shape in
// both cases.
QJsonObject mesa::estadode(int a) const {
  QJsonObject o{{"tipo", "estado"}, {"codigo", codigo_}, {"assento", a}, {"fase", fase()},
                {"lance", static_cast<double>(lance_)}};
  if (!partida_) {
    o.insert("rodada", 0);
    o.insert("vez", 0);
    o.insert("mao", QJsonArray());
    o.insert("mesa", QJsonArray());
    o.insert("pontas", QJsonArray{-1, -1});
    o.insert("pedras", QJsonArray());
    o.insert("pontos", QJsonArray());
    o.insert("placar", QJsonArray());
    return o;
  }
  QJsonArray corrente;
  for (const auto& [x, y] : partida_->mesa()) corrente.append(laid(x, y));
  const auto pontas = partida_->pontas();
  o.insert("rodada", partida_->rodada());
  o.insert("vez", partida_->vez());
  o.insert("mao", pedras(partida_->mao(a)));
  o.insert("mesa", corrente);
  o.insert("pontas", QJsonArray{pontas[0], pontas[1]});
  o.insert("pedras", numeros(partida_->pedras()));
  o.insert("pontos", numeros(partida_->pontos()));
  o.insert("placar", QJsonArray::fromStringList(partida_->placar()));
  return o;
}

void mesa::mandaestado(int a, std::optional<qint64> id) {
  QJsonObject o = estadode(a);
  if (id) o.insert(QLatin1String("id"), static_cast<double>(*id));
  manda(a, o);
}

// Tells a person their seat and the ticket that volta will ask for. id is set when this answers a
// request, and absent when the seat changed through someone else's.
void mesa::mandasentado(int a, std::optional<qint64> id) {
  const lugar& l = assento(a);
  QJsonObject o{{"tipo", "sentado"},
                {"codigo", codigo_},
                {"assento", a},
                {"bilhete", l.bilhete},
                {"criador", criador_ == a}};
  if (id) o.insert(QLatin1String("id"), static_cast<double>(*id));
  manda(a, o);
}

// A seat another person may take: nobody's, a computer's of the last match, or one left for
// good.
bool mesa::livre(int a) const {
  const lugar& l = assento(a);
  return l.q != quem::pessoa || l.saiu;
}

// Returns the seat taken, or 0 with the reason. A pedido of 0 or less lets the table choose,
// lowest number first. Nothing is changed until every check has passed.
mesa::sentou mesa::senta(const QString& nome, int pedido, quint64 conexao,
                         std::optional<qint64> id) {
  if (partida_ && !partida_->partidaacabou())
    return {0, falha("comecou", "the match has started; only its players can come back")};
  for (const lugar& l : lugares_)
    if (l.q == quem::pessoa && !l.saiu && l.nome == nome)
      return {0, falha("nome", "someone at this table already plays under that name")};
  int a = 0;
  if (pedido > 0) {
    if (pedido > jogadores_ || assento(pedido).q == quem::pessoa)
      return {0, falha("lotada", "that seat is not free")};
    a = pedido;
  } else {
    for (int s = 1; s <= jogadores_ && !a; ++s)
      if (assento(s).q != quem::pessoa) a = s;
    if (!a) return {0, falha("lotada", "every seat of this table is taken")};
  }
  lugar& l = lugares_[static_cast<size_t>(a - 1)];
  // The seat is replaced whole, so no ticket or saiu mark of an earlier holder survives.
  l = lugar{quem::pessoa, nome, novobilhete(), conexao, false};
  // The first to sit at a table without a creator gets the right to arrange and start it.
  if (!criador_) criador_ = a;
  mandasentado(a, id);
  mandalugares();
  return {a, {}};
}

// Gives the seat to the new connection and hands the former one back through antiga, 0 if there
// was none. It works during a match too, unlike senta, and the ticket stays the same for another
// return.
mesa::sentou mesa::volta(const QString& bilhete, quint64 conexao, quint64* antiga,
                         std::optional<qint64> id) {
  int achado = 0;
  for (int a = 1; a <= 4; ++a) {
    const lugar& l = assento(a);
    // Every seat is compared, so the time taken does not tell which one nearly matched.
    if (l.q == quem::pessoa && !l.saiu && mesmobilhete(l.bilhete, bilhete)) achado = a;
  }
  if (!achado) return {0, falha("mesa", "that ticket is not for a seat of this table")};
  lugar& l = lugares_[static_cast<size_t>(achado - 1)];
  *antiga = l.conexao;
  l.conexao = conexao;
  mandasentado(achado, id);
  // The seat message comes first, so the client knows which seat the hand in the state belongs to.
  mandaestado(achado, std::nullopt);
  mandalugares();
  return {achado, {}};
}

// Only the connection is forgotten: name and ticket stay for volta. anda follows because it may
// have been this person's turn, and the others would otherwise wait for it.
void mesa::desligou(int a) {
  lugar& l = lugares_[static_cast<size_t>(a - 1)];
  if (l.q != quem::pessoa) return;
  l.conexao = 0;
  mandalugares();
  anda();
}

// The seat a is the caller's word for who is asking; the methods below check rights and turns
// against it. The last four kinds are for people without a seat.
void mesa::pede(int a, const protocolo::pedido& p) {
  using protocolo::tipo;
  switch (p.t) {
    case tipo::arruma: arruma(a, p); break;
    case tipo::comeca: comeca(a, p); break;
    case tipo::joga:
    case tipo::passa: joga(a, p); break;
    case tipo::estado: mandaestado(a, p.id); break;
    case tipo::sai: sai(a, p); break;
    case tipo::muda: muda(a, p); break;
    case tipo::ola:
    case tipo::cria:
    case tipo::entra:
    case tipo::volta: recusa(a, falha("sentado", "already seated at a table"), p); break;
  }
}

void mesa::arruma(int a, const protocolo::pedido& p) {
  if (a != criador_) return recusa(a, falha("criador", "only the one who made the table may"), p);
  if (partida_ && !partida_->partidaacabou())
    return recusa(a, falha("comecou", "the match is being played"), p);
  // This check also lets the search for a free seat further down end: with no more people than
  // seats, each one moved finds a place.
  if (pessoas() > p.jogadores)
    return recusa(a, falha("lotada", "more people sit at the table than that number of seats"),
                  p);
  for (const QString& n : p.computadores)
    for (const lugar& l : lugares_)
      if (l.q == quem::pessoa && !l.saiu && l.nome == n)
        return recusa(a, falha("nome", "a person at the table plays under that name"), p);
  jogadores_ = p.jogadores;
  duplas_ = p.duplas;
  computadores_ = p.computadores;
  // Computer seats are taken again at the start, so seats left by computers are free to join.
  for (lugar& l : lugares_)
    if (l.q == quem::computador || l.saiu) l = lugar{};
  // People in seats the smaller table no longer has move down to its free seats, in order.
  std::vector<int> movidos;
  for (int s = jogadores_ + 1; s <= 4; ++s) {
    // Going from four seats to two with people in 1 and 4, seat 3 is passed over and 4 moves to 2,
    // the first free one.
    if (livre(s)) continue;
    int d = 1;
    while (!livre(d)) ++d;
    trocalugar(s, d);
    movidos.push_back(d);
  }
  // The creator may have moved down too: the answer goes to where it sits now.
  responde(criador_, {{"tipo", "arrumada"}}, p);
  for (int d : movidos) mandasentado(d);
  mandalugares();
}

// Fills the empty seats with computers, builds a new match and plays up to the first turn of a
// connected person.
void mesa::comeca(int a, const protocolo::pedido& p) {
  if (a != criador_) return recusa(a, falha("criador", "only the one who made the table may"), p);
  if (partida_ && !partida_->partidaacabou())
    return recusa(a, falha("comecou", "the match is being played"), p);
  // Names of people still seated are set aside first, so no computer takes one, whichever seat
  // comes first.
  QStringList usados;
  for (int s = 1; s <= jogadores_; ++s)
    if (assento(s).q == quem::pessoa && !assento(s).saiu) usados.append(assento(s).nome);
  // The names chosen in arruma go before the protocol's own list; each name used joins usados and
  // is skipped for the next seat.
  QStringList livres = computadores_;
  for (const QString& n : protocolo::nomes()) livres.append(n);
  QStringList nomes;
  for (int s = 1; s <= 4; ++s) {
    lugar& l = lugares_[static_cast<size_t>(s - 1)];
    if (s > jogadores_) {
      l = lugar{};
      continue;
    }
    if (l.q != quem::pessoa || l.saiu) {
      while (usados.contains(livres.front())) livres.pop_front();
      l = lugar{quem::computador, livres.front(), {}, 0, false};
      usados.append(l.nome);
    }
    nomes.append(l.nome);
  }
  // Each match takes the next seed, so a rematch does not start from the same one.
  partida_ = std::make_unique<partida>(jogadores_, duplas_, nomes, semente_++);
  lance_ = 0;
  terminada_ = false;
  mandalugares();
  novarodada();
  anda();
}

// Deals, sends each person their own hand, then makes the opening move. Hands and counts are read
// before abre, so they show the deal as it was, and the opening reaches the clients as an ordinary
// move.
void mesa::novarodada() {
  partida_->novarodada();
  anunciada_ = false;
  const std::vector<int> contagem = partida_->pedras();
  const std::vector<int> pontos = partida_->pontos();
  for (int s = 1; s <= jogadores_; ++s)
    manda(s, {{"tipo", "rodada"},
              {"rodada", partida_->rodada()},
              {"mao", pedras(partida_->mao(s))},
              {"pedras", numeros(contagem)},
              {"pontos", numeros(pontos)},
              {"sai", partida_->sai()}});
  const int s = partida_->sai();
  publica(s, partida_->abre(), pelocomputador(s));
}

// Must be called after the move is made in partida_, since ends, counts and next turn are read
// from there. The new number in lance_ is what the next joga or passa has to quote.
void mesa::publica(int a, const jogada& j, bool computador) {
  ++lance_;
  // The message every move sends to every seat, written out directly: it holds only numbers
  // and words of its own, and building it through QJsonObject cost more than reading a move.
  const auto pontas = partida_->pontas();
  const auto n = [](qint64 v) { return QString::number(v); };
  QString t;
  t.reserve(200);
  t += QLatin1String(R"({"tipo":"lance","lance":)") + n(lance_) + QLatin1String(R"(,"assento":)") +
       n(a) + QLatin1String(j.passou ? R"(,"acao":"passa")" : R"(,"acao":"joga")") +
       QLatin1String(R"(,"pontas":[)") + n(pontas[0]) + u',' + n(pontas[1]) +
       QLatin1String(R"(],"pedras":[)");
  const std::vector<int> pedras = partida_->pedras();
  for (size_t i = 0; i < pedras.size(); ++i) {
    if (i) t += u',';
    t += n(pedras[i]);
  }
  t += QLatin1String(R"(],"vez":)") + n(partida_->vez()) +
       QLatin1String(computador ? R"(,"computador":true)" : R"(,"computador":false)");
  // A pass has no piece and no end, so both keys are left out.
  if (!j.passou)
    t += QLatin1String(R"(,"pedra":")") + laid(j.a, j.b) + QLatin1String(R"(","ponta":)") +
         n(j.ponta);
  t += u'}';
  atodos(t);
}

// Plays every turn that is not a connected person's, and the ends of rounds and of the match,
// until a person must move or the match is over.
void mesa::anda() {
  // Sending may lead back into this table. A nested call returns here and the running loop does
  // the work, as it asks again whose turn it is on every round.
  if (andando_ || !partida_) return;
  andando_ = true;
  for (;;) {
    if (partida_->rodadaacabou()) {
      // After the last round of a match the loop stops with the round still over, and a later
      // call, say for a disconnection, would announce it again without this mark.
      if (!anunciada_) {
        anunciada_ = true;
        const fimderodada f = partida_->fim();
        QJsonObject o{{"tipo", "fim_rodada"},      {"rodada", partida_->rodada()},
                      {"resultado", f.resultado}, {"assento", f.assento},
                      {"ganhos", f.ganhos},       {"pontos", numeros(partida_->pontos())},
                      {"placar", f.linha}};
        if (f.parceiro) o.insert("dupla", dupla(f.assento, f.parceiro));
        // Only this result has a last piece to show; the others carry the sums.
        if (f.resultado == QLatin1String("bateu")) o.insert("ultima", f.ultima);
        else o.insert("somas", numeros(f.somas));
        atodos(o);
      }
      if (partida_->partidaacabou()) break;
      novarodada();
      continue;
    }
    const int v = partida_->vez();
    // Stops at a connected person's turn; joga, desligou or sai will call anda again.
    if (v == 0 || !pelocomputador(v)) break;
    const jogada j = partida_->computador(v);
    if (!j.feita) break;  // the rules refused their own choice: wait rather than spin
    publica(v, j, true);
  }
  // Outside the loop and marked in terminada_, so later calls do not repeat the end of the match.
  if (partida_->partidaacabou() && !terminada_) {
    terminada_ = true;
    const int v = partida_->vencedor();
    QJsonObject o{{"tipo", "fim_partida"},
                  {"vencedor", v},
                  {"pontos", numeros(partida_->pontos())},
                  {"placar", QJsonArray::fromStringList(partida_->placar())}};
    if (const int p = partida_->parceiro(v)) o.insert("dupla", dupla(v, p));
    atodos(o);
    mandalugares();
  }
  andando_ = false;
}

void mesa::joga(int a, const protocolo::pedido& p) {
  if (!partida_ || partida_->partidaacabou() || partida_->vez() == 0)
    return recusa(a, falha("vez", "no round is being played"), p);
  // Tested before the turn, so a request sent twice is told it is late. If the table is at 7 and
  // the request says 6, the choice was made on an older table and is not played.
  if (p.lance != lance_)
    return recusa(a, falha("atrasado", "the table has changed since that move was chosen"), p);
  if (partida_->vez() != a) return recusa(a, falha("vez", "it is not your turn"), p);
  const jogada j = p.t == protocolo::tipo::joga ? partida_->joga(a, p.p, p.ponta)
                                                : partida_->passa(a);
  // A refused move leaves lance_ as it was, so the person can try another with the same number.
  if (!j.feita) return recusa(a, j.e, p);
  publica(a, j, false);
  anda();
}

void mesa::muda(int a, const protocolo::pedido& p) {
  if (partida_ && !partida_->partidaacabou())
    return recusa(a, falha("comecou", "the match is being played"), p);
  if (p.assento > jogadores_)
    return recusa(a, falha("lotada", "this table has fewer seats than that"), p);
  if (p.assento == a) return recusa(a, falha("lotada", "you sit in that seat already"), p);
  if (!livre(p.assento)) return recusa(a, falha("lotada", "that seat is not free"), p);
  trocalugar(a, p.assento);
  // The connection has moved with the person, so the answer goes to the new seat; the old one is
  // empty by now.
  mandasentado(p.assento, p.id);
  mandalugares();
}

// Moves the person at seat de to the free seat para, with the ticket and the creator's right.
void mesa::trocalugar(int de, int para) {
  // de and para must differ, or the second line would wipe the person just moved. It is needed
  // because moving leaves plain values such as the connection behind, and two seats would answer
  // to one person.
  lugares_[static_cast<size_t>(para - 1)] = std::move(lugares_[static_cast<size_t>(de - 1)]);
  lugares_[static_cast<size_t>(de - 1)] = lugar{};
  if (criador_ == de) criador_ = para;
}

void mesa::sai(int a, const protocolo::pedido& p) {
  lugar& l = lugares_[static_cast<size_t>(a - 1)];
  // Sent while the seat still has its connection; manda would drop it after the lines below.
  responde(a, {{"tipo", "saiu"}}, p);
  if (partida_ && !partida_->partidaacabou()) {
    // During a match the seat keeps its person's name and pelocomputador plays it to the end.
    // Without a ticket or connection nobody can return to it.
    l.saiu = true;
    l.bilhete.clear();
    l.conexao = 0;
  } else {
    l = lugar{};
  }
  // The right passes to the lowest-numbered person still seated, connected or not. With nobody
  // left it stays 0, and the next to sit down gets it in senta.
  if (criador_ == a) {
    criador_ = 0;
    for (int s = 1; s <= 4 && !criador_; ++s)
      if (assento(s).q == quem::pessoa && !assento(s).saiu) criador_ = s;
  }
  mandalugares();
  // The one who left may have had the turn.
  anda();
}

}  // namespace servidor
