#pragma once
// The bare loopback sends of a server's moves, measured on their own (see envios.cpp).
// acordados: the readers poll without sleeping, so no send has to wake one.
int soenvios(int mesas, int segundos, int fios, int nucleo, bool acordados);
