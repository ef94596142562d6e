// zuvidu: program entry. The subsystems fill in the start-up as they land.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
