// The program of a layering check: it only has to link (CMakeLists.txt, "Layering check").
int main() { return 0; }
