.PHONY: play test balance fuzz reliability web serve-web test-web bench bench-web clean

# Options for the game: make play ARGS="--data-dir DIR --seed N" (see README.md).
# make play VERBOSE=1 and make test VERBOSE=1 show the whole log as they run; JOBS=N sets
# the test build's jobs.
play:
	@VERBOSE=$(VERBOSE) ./scripts/play.sh $(ARGS)

test:
	@VERBOSE=$(VERBOSE) JOBS=$(JOBS) ./scripts/test.sh

# The balance study in docs/balance-study.md and docs/balance/: make balance BALANCE_GAMES=N (default
# 10000 a field; BONUS_GAMES=N for the run with bonuses, default 2000).
balance:
	@GAMES=$(BALANCE_GAMES) BONUS_GAMES=$(BONUS_GAMES) ./scripts/balance.sh

# Each fuzz target for SECONDS seconds (CI runs them for 30): make fuzz SECONDS=600
SECONDS ?= 30
fuzz:
	./scripts/fuzz.sh --seconds $(SECONDS)

# The reliability bench on the release build:
# make reliability KILLS=1000 GAMES=1000 PLAY_KILLS=1000 STORMS=200
KILLS ?= 1000
GAMES ?= 1000
PLAY_KILLS ?= 1000
STORMS ?= 200
reliability:
	./scripts/reliability.sh --kills $(KILLS) --games $(GAMES) --play-kills $(PLAY_KILLS) --storms $(STORMS)

# The browser version into build/web/site/
web:
	./scripts/web.sh

# Serves build/web/site/ on http://127.0.0.1:8080/ (make serve-web PORT=N for another port)
PORT ?= 8080
serve-web:
	python3 web/serve.py --port $(PORT)

# The browser test: the web build in headless Chromium on a phone's screen
test-web: web
	python3 tests/web/browser_test.py

clean:
	rm -rf build

# The performance table: the game against the bare SDL floor program, in one run.
bench:
	./scripts/deps.sh
	cmake --preset default >/dev/null
	./bench/perf.sh build/default

# The web bench: the browser build as a phone against two floor pages (bench/web/), with
# Lighthouse; make bench-web BENCH_ARGS="--runs 1 --no-lighthouse" for a quick look.
bench-web:
	./scripts/bench-web.sh $(BENCH_ARGS)
