/* A DOS program that reads a file packed into its page (qvcc --web
 * --preload preload-message.txt) and prints it; its exit code is the
 * number of lines, so that the page's exit code is seen to be the
 * program's. */
#include <conio.h>
#include <stdio.h>

int main(void) {
    char line[128];
    int lines = 0;
    FILE *file = fopen("preload-message.txt", "r");
    if (!file) {
        printf("preload-message.txt is not there\n");
        return 100;
    }
    while (fgets(line, sizeof line, file)) {
        printf("read: %s", line);
        ++lines;
    }
    fclose(file);
    return lines;
}
