#pragma once

// Makes new inputs from old ones: bit and byte flips, interesting integers,
// arithmetic, insertions and deletions, truncation, repeated chunks, splices
// with other inputs of the corpus, dictionary words and comparison operands
// (what the code compared an input's bytes against), and, for inputs that
// are property lists, changes of their objects (replaced, copied, deleted,
// retyped values; references bent to other objects) and of a binary list's
// offsets, references and trailer.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarnovel::fuzz {

using Bytes = std::vector<std::uint8_t>;

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed);

  // Words to insert (a dictionary file's, the corpus's texts).
  void addWord(std::string word);
  // Reads a libFuzzer/AFL dictionary: one "quoted word" a line, with \xNN
  // escapes; names before "=" and comments are ignored. False when unreadable.
  bool addDictionary(const std::string& path);
  std::size_t wordCount() const { return words_.size(); }

  // A new input from `input`, at most maxLength bytes long; `other` is
  // another input of the corpus for splicing.
  Bytes mutate(const Bytes& input, const Bytes& other, std::size_t maxLength);

 private:
  void mutateOnce(Bytes& data, const Bytes& other, std::size_t maxLength);
  bool mutatePropertyList(Bytes& data, std::size_t maxLength);
  bool mutateBinaryLayout(Bytes& data);
  std::string someWord();

  std::size_t below(std::size_t bound) {
    return bound ? std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_) : 0;
  }
  bool chance(unsigned percent) { return below(100) < percent; }

  std::mt19937_64 random_;
  std::vector<std::string> words_;
};

}  // namespace tarnovel::fuzz
