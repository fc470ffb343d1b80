/* In the fuzz preset every library reports its basic blocks and comparisons.
   Executables without the fuzz driver (tools, tests) take these callbacks,
   which do nothing; the driver's own definitions win where it is linked. */

#include <stdint.h>

#define FALLBACK __attribute__((weak))

FALLBACK void __sanitizer_cov_trace_pc(void) {}
FALLBACK void __sanitizer_cov_trace_cmp1(uint8_t a, uint8_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp2(uint16_t a, uint16_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp4(uint32_t a, uint32_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp8(uint64_t a, uint64_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp1(uint8_t a, uint8_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp2(uint16_t a, uint16_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp4(uint32_t a, uint32_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp8(uint64_t a, uint64_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmpf(float a, float b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmpd(double a, double b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases) {
  (void)value;
  (void)cases;
}
