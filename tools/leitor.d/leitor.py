#!/usr/bin/python3
# The body of tools/leitor, run inside its own session bus (see there).
import argparse, os, re, shutil, signal, subprocess, sys, tempfile, threading, time

aqui = os.path.dirname(os.path.abspath(__file__))
a = argparse.ArgumentParser()
a.add_argument("--build", required=True)
a.add_argument("--display", default="93")
a.add_argument("--edicao", default="zumbar", choices=["zumbar", "zumbarino"])
a.add_argument("--sem-leitor", action="store_true")
a.add_argument("--guarda", help="keep the logs in this folder")
a.add_argument("--apressado", action="store_true",
               help="press the report keys in the middle of the game's sentences")
a.add_argument("--servico", choices=["morto", "parado", "mudo"],
               help="mid-match, kill speech-dispatcher, stop it (SIGSTOP), or stop its voice "
               "module so that it answers and never speaks; give it back 10 s later")
args = a.parse_args()

tmp = tempfile.mkdtemp(prefix="leitor.")
casa = os.path.join(tmp, "casa")
run = os.path.join(tmp, "run")
for d in (casa, run):
    os.makedirs(d, mode=0o700)
env = dict(os.environ)
env.update(HOME=casa, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(casa, ".config"),
           XDG_DATA_HOME=os.path.join(casa, ".local/share"),
           XDG_CACHE_HOME=os.path.join(casa, ".cache"), DISPLAY=":" + args.display,
           NO_AT_BRIDGE="0", LC_ALL="C.UTF-8")
for k in ("QT_QPA_PLATFORM", "SDL_AUDIODRIVER"):
    env.pop(k, None)
procs = []


def inicia(cmd, saida=None, **kw):
    out = open(os.path.join(tmp, saida), "w") if saida else subprocess.DEVNULL
    p = subprocess.Popen(cmd, env=kw.pop("env", env), stdout=out, stderr=subprocess.STDOUT, **kw)
    procs.append(p)
    return p


# The speech service and the registry put themselves in the background; every process of the
# private session has its runtime folder, and so each is found and ended by its own id.
def da_sessao():
    r = []
    marca = ("XDG_RUNTIME_DIR=" + run).encode()
    for d in os.listdir("/proc"):
        if not d.isdigit() or int(d) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % d, "rb") as f:
                if marca in f.read().split(b"\0"):
                    r.append(int(d))
        except OSError:
            pass
    return r


def fim(*_):
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
    time.sleep(0.5)
    for p in reversed(procs):
        if p.poll() is None:
            p.kill()
    for pid in da_sessao():
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass


signal.signal(signal.SIGTERM, lambda *_: (fim(), sys.exit(1)))

# The speech service plays into a pipe that a real-time reader empties: its utterances take
# the time they would on a sound card, and the reader writes when they sounded.
ritmo = os.path.join(aqui, "ritmo.py")
fala_sons = os.path.join(tmp, "fala.sons")
with open(os.path.join(casa, ".asoundrc"), "w") as f:
    f.write('pcm.!default { type plug; slave { pcm "ritmo"; format S16_LE; rate 22050; '
            'channels 1 } }\n'
            'pcm.ritmo { type file; slave.pcm "null"; format "raw"; '
            'file "| exec /usr/bin/python3 %s %s 22050 1 --ritmo" }\n' % (ritmo, fala_sons))
# Everything said to speech-dispatcher and by it, by connection: the game's utterances as sent.
protocolo = os.path.join(tmp, "protocolo.log")
conf = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
os.makedirs(os.path.join(conf, "modules"))
shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(conf, "modules"))
with open(os.path.join(conf, "speechd.conf"), "w") as f:
    f.write('AudioOutputMethod "alsa"\nAudioALSADevice "default"\n'
            'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
            'DefaultLanguage "pt-BR"\nDefaultRate 30\nLogLevel 3\n'
            'LogDir "%s"\nCustomLogFile "protocol" "%s"\n' % (tmp, protocolo))

if os.path.exists("/tmp/.X11-unix/X" + args.display):
    sys.exit("leitor: display :%s is in use; give a free one with --display" % args.display)
inicia(["Xvfb", ":" + args.display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"])
for _ in range(100):
    if os.path.exists("/tmp/.X11-unix/X" + args.display):
        break
    time.sleep(0.05)
inicia(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
time.sleep(1)
leitor = "false" if args.sem_leitor else "true"
subprocess.run(["busctl", "--user", "set-property", "org.a11y.Bus", "/org/a11y/bus",
                "org.a11y.Status", "ScreenReaderEnabled", "b", leitor], env=env, check=True)
inicia(["speech-dispatcher", "--spawn", "--timeout", "0"], "speechd.log")
time.sleep(0.5)

# Orca refuses to start while any other Orca of the same user runs, anywhere on the machine (it
# asks pgrep); this session's Orca is alone in its session, so its pgrep finds none.
semoutro = os.path.join(tmp, "bin")
os.makedirs(semoutro)
with open(os.path.join(semoutro, "pgrep"), "w") as f:
    f.write("#!/bin/sh\nexit 1\n")
os.chmod(os.path.join(semoutro, "pgrep"), 0o755)
orcalog = os.path.join(tmp, "orca.log")
inicia(["/usr/bin/orca", "--debug-file=" + orcalog], "orca.out",
       env=dict(env, PATH=semoutro + ":" + env["PATH"]))
orca = []  # (time, kind, text), stamped as the lines appear


def segue():
    while not os.path.exists(orcalog):
        time.sleep(0.02)
    with open(orcalog, errors="replace") as f:
        while True:
            l = f.readline()
            if not l:
                time.sleep(0.01)
                continue
            # Orca writes its log in bursts; the time is the one on the line itself.
            m = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) - (SPEECH OUTPUT|BRAILLE LINE): +'(.*)'(?:\{.*)?$", l.rstrip("\n"))
            if m:
                h, mi, se = int(m.group(1)), int(m.group(2)), float(m.group(3))
                base = time.mktime(time.localtime()[:3] + (0, 0, 0, 0, 0, -1))
                orca.append((base + h * 3600 + mi * 60 + se,
                             "fala" if m.group(4) == "SPEECH OUTPUT" else "braille", m.group(5)))


threading.Thread(target=segue, daemon=True).start()
for _ in range(200):
    if any(k == "fala" for _, k, _ in orca):
        break
    time.sleep(0.05)
time.sleep(1)

eventos = os.path.join(tmp, "eventos.tsv")
inicia(["/usr/bin/python3", os.path.join(aqui, "escuta.py"), eventos], "escuta.out")
fifo = os.path.join(tmp, "jogo.fifo")
os.mkfifo(fifo)
jogo_sons = os.path.join(tmp, "jogo.sons")
leitor_jogo = subprocess.Popen(["/usr/bin/python3", ritmo, jogo_sons, "22050", "2"],
                               stdin=subprocess.PIPE, env=env)
procs.append(leitor_jogo)


def bombeia():
    with open(fifo, "rb", buffering=0) as f:
        while True:
            d = f.read(4096)
            if not d:
                break
            leitor_jogo.stdin.write(d)
            leitor_jogo.stdin.flush()
    leitor_jogo.stdin.close()


threading.Thread(target=bombeia, daemon=True).start()
diario = os.path.join(tmp, "diario.txt")
genv = dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=fifo, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            ZUMBAR_DIARIO=diario)
t0 = time.time()
jogo = inicia([os.path.join(args.build, "app", args.edicao)], "jogo.err", env=genv,
              cwd=os.path.join(args.build, "voz"))
teclas = []


def tecla(k, espera):
    teclas.append((time.time(), k))
    subprocess.run(["xdotool", "keydown", k], env=env)
    time.sleep(0.06)
    subprocess.run(["xdotool", "keyup", k], env=env)
    time.sleep(espera)


def janela(nome, limite=20):
    fim_ = time.time() + limite
    while time.time() < fim_:
        r = subprocess.run(["xdotool", "search", "--name", nome], env=env, capture_output=True)
        if r.stdout.strip():
            return True
        time.sleep(0.2)
    return False


janela("Zumbarel|escolha")
time.sleep(4)
tecla("Return", 3)   # two players
tecla("Return", 3)   # the human plays as bambu
tecla("Return", 18)  # the opponent, dardo: the match starts (shuffle, deal, opening)
acoes = []  # (time, what was done to the speech service)


def processos(nome):
    r = []
    for pid in da_sessao():
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() == nome:
                    r.append(pid)
        except OSError:
            pass
    return r


def servico(sinal, nome="speech-dispatch"):
    for pid in processos(nome):
        os.kill(pid, sinal)


def estados():
    r = []
    for n in ("speech-dispatch", "sd_espeak-ng"):
        for pid in processos(n):
            try:
                with open("/proc/%d/status" % pid) as f:
                    r.append("%s %d %s" % (n, pid, [l.split(None, 1)[1].strip() for l in f
                                                     if l.startswith("State:")][0]))
            except OSError:
                pass
    return ", ".join(r)


if args.servico:
    tecla("Tab", 2.5)
    tecla("F1", 0.5)  # its sentence under way
    acoes.append((time.time(), args.servico))
    if args.servico == "morto":
        servico(signal.SIGKILL)
    elif args.servico == "parado":
        servico(signal.SIGSTOP)
    else:
        servico(signal.SIGSTOP, "sd_espeak-ng")
    time.sleep(0.1)
    acoes.append((time.time(), "now: " + estados()))
    # The keys the issue saw freeze the window, then a plain move's keys.
    for k, e in (("F1", 3), ("F5", 3), ("Tab", 2), ("F6", 2)):
        tecla(k, e)
        acoes.append((time.time(), "now: " + estados()))
    volta = time.time()
    if args.servico == "morto":
        inicia(["speech-dispatcher", "--spawn", "--timeout", "0"], "speechd2.log")
    elif args.servico == "parado":
        servico(signal.SIGCONT)
    else:
        servico(signal.SIGCONT, "sd_espeak-ng")
    time.sleep(0.3)
    acoes.append((volta, "back: " + estados()))
    # A speech-dispatcher stopped for seconds here ends on SIGCONT, with the game's connection
    # or without it: started again as after a kill, so that the return can be timed.
    if args.servico == "parado" and not processos("speech-dispatch"):
        inicia(["speech-dispatcher", "--spawn", "--timeout", "0"], "speechd2.log")
        acoes.append((time.time(), "started again: " + estados()))
    for k, e in (("Tab", 3), ("F1", 5), ("F5", 6), ("F1", 5)):
        tecla(k, e)
elif args.apressado:
    # Each report key cut in by the next while its sentence is under way, and Tab in between
    # (the screen reader speaks the tile).
    for k, e in (("F1", 0.6), ("Tab", 0.4), ("F5", 0.8), ("Tab", 0.3), ("F1", 1.0), ("F6", 0.5),
                 ("Tab", 0.5), ("F5", 1.2), ("F1", 0.3), ("Tab", 3), ("F1", 1.5), ("Tab", 0.2),
                 ("Tab", 4), ("Return", 12), ("F1", 0.7), ("Tab", 0.6), ("F5", 8)):
        tecla(k, e)
else:
    for k, e in (("Tab", 2.5), ("Tab", 2.5), ("F1", 4), ("Tab", 2.5), ("Return", 12), ("Tab", 2.5),
                 ("F4", 3), ("Up", 2), ("Escape", 3), ("F5", 6)):
        tecla(k, e)
tecla("alt+F4", 4)
time.sleep(2)
fim()
time.sleep(0.5)

# What happened, one line per event, with seconds from the game's start.
linhas = []
for t, k, txt in orca:
    if t >= t0:
        linhas.append((t, "ORCA " + ("fala   " if k == "fala" else "braille"), txt.rstrip()))
for t, k in teclas:
    linhas.append((t, "TECLA       ", k))
ultimo = None
if os.path.exists(eventos):
    for l in open(eventos):
        c = l.rstrip("\n").split("\t")
        if c[1] == "texto":
            # Qt tells each change of the label more than once.
            if c[2] != ultimo:
                linhas.append((float(c[0]), "JOGO texto  ", c[2]))
            ultimo = c[2]
        elif c[1] == "foco":
            linhas.append((float(c[0]), "JOGO foco   ", " | ".join(c[2:])))


# The stretches of sound, the pauses between words (under 0.3 s) joined.
def intervalos(arq):
    r = []
    if os.path.exists(arq):
        for l in open(arq):
            a_, b_ = map(float, l.split())
            if r and a_ - r[-1][1] < 0.3:
                r[-1] = (r[-1][0], b_)
            else:
                r.append((a_, b_))
    return r


# speech-dispatcher's log of its protocol: each connection's name, the text of each SPEAK, and
# the game's cancels.
def le_protocolo():
    r = []  # (time, who, what, text)
    if not os.path.exists(protocolo):
        return r
    inicio = re.compile(r"^\[\w+ (\w+ +\d+ [\d:]+ \d+) : (\d+)\] speechd: +(\d+):(DATA|REPLY):\|(.*)$")
    recs, atual = [], None
    for l in open(protocolo, errors="replace").read().split("\n"):
        m = inicio.match(l)
        if m:
            t = time.mktime(time.strptime(m.group(1), "%b %d %H:%M:%S %Y")) + int(m.group(2)) / 1e6
            atual = [t, int(m.group(3)), m.group(4), [m.group(5)]]
            recs.append(atual)
        elif atual is not None:
            atual[3].append(l)
    nomes, lendo, texto = {}, {}, {}
    for t, fd, tipo, ls in recs:
        # The body ends with a line "|" or "| (length)".
        while ls and re.match(r"^\|( \(\d+\))?$", ls[-1]):
            ls = ls[:-1]
        if tipo != "DATA":
            continue
        for l in ls:
            l = l.rstrip("\r")
            if lendo.get(fd):
                if l == ".":
                    lendo[fd] = False
                    r.append((t, nomes.get(fd, "?"), "fala", " ".join(texto[fd])))
                else:
                    texto[fd].append(l[1:] if l.startswith("..") else l)
                continue
            m = re.match(r'(?i)SET SELF CLIENT_NAME "?([^"]*)"?', l)
            if m:
                nomes[fd] = m.group(1).split(":")[1] if ":" in m.group(1) else m.group(1)
            elif l.upper() == "SPEAK":
                lendo[fd], texto[fd] = True, []
            elif l.upper().startswith("CANCEL"):
                r.append((t, nomes.get(fd, "?"), "cancela", l))
    return r


protocolos = le_protocolo()
jogo_nome = args.edicao
for t, quem, oque, txt in protocolos:
    if t >= t0 - 1:
        linhas.append((t, "%-12s" % ("SD %s %s" % ("jogo" if quem == jogo_nome else quem[:5],
                                                   oque[:4])), txt))
for t, oque in acoes:
    linhas.append((t, "SERVIÇO     ", oque))
fala = intervalos(fala_sons)
som = intervalos(jogo_sons)
for a_, b_ in fala:
    linhas.append((a_, "SOM fala    ", "%.2f s" % (b_ - a_)))
for a_, b_ in som:
    linhas.append((a_, "SOM jogo    ", "%.2f s" % (b_ - a_)))
linhas.sort()
print("edição %s, %s" % (args.edicao, "sem leitor anunciado" if args.sem_leitor else
                         "ScreenReaderEnabled ligado"))
for t, k, txt in linhas:
    print("%7.2f  %s %s" % (t - t0, k, txt))

# Where the speech service's sound (Orca, and the game's sentences when it knows of the screen
# reader) and the game's own sound (its clips) overlap.
sobre = []
for a_, b_ in fala:
    for c_, d_ in som:
        x, y = max(a_, c_), min(b_, d_)
        if y - x > 0.02:
            sobre.append((x, y))
print()
print("sound of the speech service: %d stretches, %.1f s; the game's clips: %d, %.1f s"
      % (len(fala), sum(b - a for a, b in fala), len(som), sum(b - a for a, b in som)))
print("both at once: %d stretches, %.2f s%s" % (len(sobre), sum(y - x for x, y in sobre),
      "".join("\n  %.2f-%.2f" % (x - t0, y - t0) for x, y in sobre)))
# The game's utterances against its status line: a line is final when the next change of the
# status line does not merely extend it. An utterance is whole when it is a final line, a piece
# when it is only a part of one.
textos = [txt for t, k, txt in sorted(linhas) if k.strip() == "JOGO texto"]
finais = set(x for i, x in enumerate(textos) if i + 1 == len(textos) or not textos[i + 1].startswith(x))
falas_jogo = [txt for t, quem, oque, txt in protocolos if quem == jogo_nome and oque == "fala"]
inteiras = [x for x in falas_jogo if x in finais]
pedacos = [x for x in falas_jogo if x not in finais and any(x in f for f in finais)]
print("the game's utterances at speech-dispatcher: %d; whole lines %d; pieces of a line %d%s; "
      "other %d; its cancels %d" % (
          len(falas_jogo), len(inteiras), len(pedacos),
          "".join("\n  piece: %s" % x for x in pedacos),
          len(falas_jogo) - len(inteiras) - len(pedacos),
          sum(1 for _, q, o, _ in protocolos if q == jogo_nome and o == "cancela")))

# How long each key took to be answered: the first entry of the game's journal (a clip queued,
# started or sounded) or of what it told the accessibility bus (focus, status line) after it.
if os.path.exists(diario):
    entradas = []
    for l in open(diario, errors="replace"):
        c = l.split(" ", 2)
        if len(c) == 3 and c[0].isdigit():
            entradas.append((int(c[0]) / 1000.0, c[1], c[2].strip()))
    entradas += [(t, k.strip(), x) for t, k, x in linhas if k.startswith("JOGO")]
    entradas.sort()
    atrasos = []
    for t, k in teclas:
        depois = [e for e in entradas if e[0] >= t]
        if depois and depois[0][0] - t < 5:
            atrasos.append((k, depois[0][0] - t, t))
    if atrasos:
        print("keys answered in the journal: %d of %d; slowest %.0f ms (%s at %.2f)" % (
            len(atrasos), len(teclas), 1000 * max(a[1] for a in atrasos),
            max(atrasos, key=lambda a: a[1])[0], max(atrasos, key=lambda a: a[1])[2] - t0))
        for k, d, t in atrasos:
            print("  %7.2f %-7s %5.0f ms" % (t - t0, k, 1000 * d))
if acoes:
    feito = acoes[0][0]
    volta = [t for t, o in acoes if o.startswith("back")][0]
    volta = ([t for t, o in acoes if o.startswith("started again")] or [volta])[0]
    sons = [a_ for a_, b_ in som if a_ > feito]
    print("speech service %s at %.2f: the game's next sound %.2f s later" % (
        args.servico, feito - t0, (sons[0] - feito) if sons else float("nan")))
    apos = [t for t, q, o, _ in protocolos if q == jogo_nome and o == "fala" and t > volta]
    print("service given back at %.2f: the game's next utterance at it %.2f s later" % (
        volta - t0, (apos[0] - volta) if apos else float("nan")))
    for l in open(os.path.join(tmp, "jogo.err"), errors="replace"):
        if "speech service" in l:
            print("  stderr: " + l.rstrip())
if args.guarda:
    os.makedirs(args.guarda, exist_ok=True)
    for n in os.listdir(tmp):
        if os.path.isfile(os.path.join(tmp, n)):
            shutil.copy(os.path.join(tmp, n), args.guarda)
shutil.rmtree(tmp, ignore_errors=True)
