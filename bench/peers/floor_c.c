/* The start-up floor of a C program here: it links only the C library and exits. run-peers
   times it beside qconfig as a whole process. */
int main(void) {
    return 0;
}
