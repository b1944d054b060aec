// The start-up floor of any C++ program here: it links the C++ standard library and exits.
// run-peers times it beside qconfig as a whole process.
int main() {
    return 0;
}
