#!/usr/bin/python3
# Reads 16-bit mono or stereo PCM from stdin and writes the moments it sounds (RMS over a
# threshold, 10 ms windows), as "start end" wall-clock seconds, one interval a line.
# With --ritmo RATE it also consumes the audio in real time, so the writer plays at its pace.
import fcntl, math, os, struct, sys, time

saida, taxa, canais = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ritmar = len(sys.argv) > 4 and sys.argv[4] == "--ritmo"
try:
    fcntl.fcntl(0, 1031, 4096)  # F_SETPIPE_SZ: little audio waits in the pipe
except OSError:
    pass
quadro = 2 * canais
janela = taxa // 100 * quadro
limiar = 300.0
inicio = None
tocados = 0
aberto = None
# Appended to: a speech service started again writes through a reader of its own.
f = open(saida, "a", buffering=1)
resto = b""
while True:
    dados = os.read(0, 65536)
    if not dados:
        break
    agora = time.time()
    if inicio is None:
        inicio = agora
    if ritmar and agora - (inicio + tocados / taxa) > 0.05:
        # The writer was quiet: what was sounding ended where the audio ran out, and the new
        # audio plays from now.
        if aberto is not None:
            f.write("%.3f %.3f\n" % (aberto, inicio + tocados / taxa))
            aberto = None
        inicio = agora - tocados / taxa
    resto += dados
    while len(resto) >= janela:
        bloco, resto = resto[:janela], resto[janela:]
        n = len(bloco) // 2
        amostras = struct.unpack("<%dh" % n, bloco)
        rms = math.sqrt(sum(a * a for a in amostras) / n)
        # The moment this window plays: when it arrives (the writer paces itself), or when the
        # real-time consumer reaches it.
        t = inicio + tocados / taxa if ritmar else agora
        tocados += janela // quadro
        if rms > limiar and aberto is None:
            aberto = t
        elif rms <= limiar and aberto is not None:
            f.write("%.3f %.3f\n" % (aberto, t))
            aberto = None
        if ritmar:
            espera = inicio + tocados / taxa - time.time()
            if espera > 0:
                time.sleep(espera)
if aberto is not None:
    f.write("%.3f %.3f\n" % (aberto, time.time()))
