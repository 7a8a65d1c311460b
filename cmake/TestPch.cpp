// Owner of the precompiled header that every test executable reuses (see cmake/Norvik.cmake).
int main() { return 0; }
