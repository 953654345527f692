# Part of bench/hotkey_page_latency.sh: presses and releases F8 50 times through XTest and
# prints the wall-clock millisecond of each press as a JSON list.
import json
import time

from xtest_keys import F8


def main():
    f8 = F8()
    pressed = []
    for _ in range(50):
        pressed.append(f8.send(True))
        time.sleep(0.05)
        f8.send(False)
        # Past the pages' guard against a second press within 1000 ms.
        time.sleep(1.1)
    print(json.dumps(pressed))


if __name__ == "__main__":
    main()
