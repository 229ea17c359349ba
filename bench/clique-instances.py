#!/usr/bin/env python3
"""Writes two families of DIMACS clique benchmarks that are defined by a rule,
in the DIMACS format ("p edge n m", "e u v"), for runs with --clique:

  hamming D K   words of D bits, adjacent at Hamming distance at least K
                (hamming10-2: D = 10, K = 2; its complement is the 10-cube)
  steiner K     the clique form of the covering problem of the Steiner triple
                system on K = 3^j points built by tripling from AG(2, 3)
                (x + y + z = 0 over Z_3^j): a vertex per point and one per
                (triple, point of it); a point's vertex and its triple vertices
                are not adjacent, nor are the three vertices of one triple;
                every other pair is. K = 9 gives 45 vertices and 918 edges,
                K = 27 378 vertices and 70,551 edges, the sizes of MANN_a9
                and MANN_a27.

usage: bench/clique-instances.py hamming D K > FILE
       bench/clique-instances.py steiner K > FILE
"""
import itertools
import sys


def write(n, non_edges):
    pairs = set((min(u, v), max(u, v)) for u, v in non_edges)
    m = n * (n - 1) // 2 - len(pairs)
    out = [f"p edge {n} {m}"]
    for u in range(1, n + 1):
        for v in range(u + 1, n + 1):
            if (u, v) not in pairs:
                out.append(f"e {u} {v}")
    sys.stdout.write("\n".join(out) + "\n")


def hamming(d, k):
    n = 1 << d
    out = []
    for u in range(n):
        for v in range(u + 1, n):
            if bin(u ^ v).count("1") >= k:
                out.append(f"e {u + 1} {v + 1}")
    sys.stdout.write(f"p edge {n} {len(out)}\n" + "\n".join(out) + "\n")


def steiner(points):
    j = 0
    while 3 ** j < points:
        j += 1
    if 3 ** j != points or j < 2:
        sys.exit("steiner: K must be a power of 3, at least 9")
    words = list(itertools.product(range(3), repeat=j))
    index = {w: i for i, w in enumerate(words)}
    triples = set()
    for a, b in itertools.combinations(words, 2):
        c = tuple((-x - y) % 3 for x, y in zip(a, b))
        triples.add(tuple(sorted((index[a], index[b], index[c]))))
    triples = sorted(triples)
    n = points + 3 * len(triples)
    non_edges = []
    vertex = points
    for t in triples:
        mine = list(range(vertex + 1, vertex + 4))
        non_edges += list(itertools.combinations(mine, 2))
        non_edges += [(p + 1, v) for p, v in zip(t, mine)]
        vertex += 3
    write(n, non_edges)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "hamming":
        hamming(int(sys.argv[2]), int(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "steiner":
        steiner(int(sys.argv[2]))
    else:
        sys.exit(__doc__)
