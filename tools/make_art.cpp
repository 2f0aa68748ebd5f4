// tools/make_art.cpp — placeholder until the art generator lands; writes nothing.
int main() { return 0; }
