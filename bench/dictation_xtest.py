# Part of bench/dictation_latency.sh: presses and releases F8 through XTest on command. Reads
# "down" or "up" lines on standard input and answers each with the wall-clock millisecond at which
# the key event was sent.
import sys

from xtest_keys import F8


def main():
    f8 = F8()
    for line in sys.stdin:
        print(f8.send(line.strip() == "down"), flush=True)


if __name__ == "__main__":
    main()
