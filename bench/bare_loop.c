/* The bare loop of the whole-process benchmark (bench/whole-process.sh): a daily loan's schedule
 * worked by its plain recurrence and written as csv rows to stdout, each row's cells (the payment
 * number, the date and 11 amounts) formatted with snprintf ("%15.3f" for the amounts) and joined
 * with commas, the padding left out, as amortiva-cli writes the payment rows of its csv. Usage: bare_loop AMOUNT PERCENT PAYMENTS */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int days_in_month(int month, int year) {
    static const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month];
}

/* Appends `cell` without its leading spaces, and a comma unless it is the row's last. */
static char* put(char* at, const char* cell, int last) {
    while (*cell == ' ')
        ++cell;
    const size_t length = strlen(cell);
    memcpy(at, cell, length);
    at += length;
    *at++ = last ? '\n' : ',';
    return at;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: bare_loop AMOUNT PERCENT PAYMENTS\n");
        return 2;
    }
    const double amount = atof(argv[1]);
    const double rate = atof(argv[2]) / 100 / 365;
    const long n = atol(argv[3]);
    const double payment = round(amount * rate / (1 - pow(1 + rate, -(double)n)) * 1000) / 1000;
    double balance = amount, cumPayment = 0, cumInterest = 0, cumPrincipal = 0;
    int day = 16, month = 1, year = 2024;
    static char out[1 << 16];
    setvbuf(stdout, out, _IOFBF, sizeof out);
    for (long k = 1; k <= n; ++k) {
        const double interest = round(balance * rate * 1000) / 1000;
        const double pay = k == n ? balance + interest : payment;
        const double principal = pay - interest;
        const double beginning = balance;
        balance -= principal;
        cumPayment += pay;
        cumInterest += interest;
        cumPrincipal += principal;
        const double amounts[11] = {beginning, pay,          cumPayment, interest,
                                    interest,  cumInterest,  principal,  cumPrincipal,
                                    0,         balance,      balance};
        char cell[64], line[1024];
        char* at = line;
        snprintf(cell, sizeof cell, "%6ld", k);
        at = put(at, cell, 0);
        snprintf(cell, sizeof cell, "%02d/%02d/%04d", month, day, year);
        at = put(at, cell, 0);
        for (int c = 0; c < 11; ++c) {
            snprintf(cell, sizeof cell, "%15.3f", amounts[c]);
            at = put(at, cell, c == 10);
        }
        fwrite(line, 1, (size_t)(at - line), stdout);
        if (++day > days_in_month(month, year)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
