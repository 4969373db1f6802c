.PHONY: play test clean

# Extra arguments for the game: make play ARGS="..."
play:
	./scripts/play.sh $(ARGS)

test:
	./scripts/test.sh

clean:
	rm -rf build
