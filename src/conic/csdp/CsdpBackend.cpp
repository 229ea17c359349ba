#include "conic/csdp/CsdpBackend.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "conic/spectral/DualCertificate.h"

extern "C" {
#include <csdp/declarations.h>
}

namespace conic {

namespace {

std::mutex csdpMutex;  // CSDP is not re-entrant
int iterationsOfCurrentSolve = 0;
long long iterationsInProcess = 0;

template <typename T>
T* allocate(std::size_t count) {
  // CSDP releases the problem with free(), so it is allocated with malloc().
  void* p = std::calloc(count == 0 ? 1 : count, sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

paramstruc defaultParameters(const Settings& settings) {
  paramstruc p;
  p.axtol = 1.0e-8;
  p.atytol = 1.0e-8;
  p.objtol = 1.0e-8;
  p.pinftol = 1.0e8;
  p.dinftol = 1.0e8;
  p.maxiter = settings.maxIterations;
  p.minstepfrac = 0.90;
  p.maxstepfrac = 0.97;
  p.minstepp = 1.0e-8;
  p.minstepd = 1.0e-8;
  p.usexzgap = 1;
  p.tweakgap = 0;
  p.affine = 0;
  p.perturbobj = 1;
  p.fastmode = 0;
  return p;
}

}  // namespace

double CsdpBackend::memoryEstimateBytes(double constraints, double blockOrder) {
  constexpr double kDenseMatrices = 12.0;
  return 8.0 * constraints * constraints + kDenseMatrices * 8.0 * blockOrder * blockOrder;
}

SolutionStatus CsdpBackend::statusOfReturnCode(int code) {
  switch (code) {
    case 0:
      return SolutionStatus::Optimal;
    case 1:
      return SolutionStatus::PrimalInfeasible;
    case 2:
      return SolutionStatus::DualInfeasible;
    case 3:
      return SolutionStatus::NearOptimal;
    case 4:
      return SolutionStatus::MaxIterations;
    default:
      return SolutionStatus::NumericalError;
  }
}

namespace {

std::string messageOf(int code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "CSDP: the problem is primal infeasible";
    case 2:
      return "CSDP: the problem is dual infeasible";
    case 3:
      return "CSDP: solved to reduced accuracy";
    case 4:
      return "CSDP: maximum number of iterations reached";
    case 5:
      return "CSDP: stuck at the edge of primal feasibility";
    case 6:
      return "CSDP: stuck at the edge of dual feasibility";
    case 7:
      return "CSDP: lack of progress";
    case 8:
      return "CSDP: X, Z or O was singular";
    default:
      return "CSDP: failure code " + std::to_string(code);
  }
}

// Where each linear column sits in CSDP's diagonal block (1-based); free
// columns have a second, negated position.
struct LinearLayout {
  std::vector<int> plus;
  std::vector<int> minus;
  int size = 0;

  explicit LinearLayout(const StandardForm& form) {
    for (const Cone& cone : form.cones)
      for (int t = 0; t < cone.size; ++t) {
        plus.push_back(++size);
        minus.push_back(cone.kind == ConeKind::Free ? ++size : 0);
      }
  }
};

struct Entry {
  int i;  // 1-based, i <= j
  int j;
  double value;
};

// The problem in CSDP's own types, released on every exit.
class CsdpProblem {
 public:
  CsdpProblem(const StandardForm& form, const LinearLayout& lp) : k_(form.numRows) {
    numPsd_ = static_cast<int>(form.psdOrders.size());
    C_.nblocks = numPsd_ + (lp.size > 0 ? 1 : 0);
    C_.blocks = allocate<blockrec>(C_.nblocks + 1);
    for (int b = 1; b <= C_.nblocks; ++b) {
      bool diagonal = b > numPsd_;
      int size = diagonal ? lp.size : form.psdOrders[b - 1];
      C_.blocks[b].blocksize = size;
      C_.blocks[b].blockcategory = diagonal ? DIAG : MATRIX;
      if (diagonal)
        C_.blocks[b].data.vec = allocate<double>(size + 1);
      else
        C_.blocks[b].data.mat = allocate<double>(std::size_t(size) * size);
      n_ += size;
    }
    a_ = allocate<double>(k_ + 1);
    for (int r = 0; r < k_; ++r) a_[r + 1] = form.b[r];
    constraints_ = allocate<constraintmatrix>(k_ + 1);
    setObjective(form, lp);
    setConstraints(form, lp);
  }

  ~CsdpProblem() {
    if (X_.blocks == nullptr) {  // no starting point yet: free_prob needs one
      initsoln(n_, k_, C_, a_, constraints_, &X_, &y_, &Z_);
    }
    free_prob(n_, k_, C_, a_, constraints_, X_, y_, Z_);
  }

  CsdpProblem(const CsdpProblem&) = delete;
  CsdpProblem& operator=(const CsdpProblem&) = delete;

  int solve(const paramstruc& parameters);
  const blockmatrix& X() const { return X_; }
  // The dual vector, 0-based (CSDP's dual of the maximisation it solves).
  std::vector<double> y() const { return std::vector<double>(y_ + 1, y_ + 1 + k_); }
  int numPsd() const { return numPsd_; }

 private:
  void setObjective(const StandardForm& form, const LinearLayout& lp) {
    double sign = form.sense == Sense::Maximize ? 1.0 : -1.0;
    for (const PsdTriplet& t : form.psdObjective) {
      blockrec& block = C_.blocks[t.block + 1];
      block.data.mat[ijtok(t.i + 1, t.j + 1, block.blocksize)] += sign * t.value;
      if (t.i != t.j) block.data.mat[ijtok(t.j + 1, t.i + 1, block.blocksize)] += sign * t.value;
    }
    if (lp.size == 0) return;
    double* diagonal = C_.blocks[C_.nblocks].data.vec;
    for (std::size_t col = 0; col < form.c.size(); ++col) {
      diagonal[lp.plus[col]] += sign * form.c[col];
      if (lp.minus[col] > 0) diagonal[lp.minus[col]] -= sign * form.c[col];
    }
  }

  void setConstraints(const StandardForm& form, const LinearLayout& lp) {
    // entries[row][block - 1]
    std::vector<std::vector<std::vector<Entry>>> entries(
        k_, std::vector<std::vector<Entry>>(C_.nblocks));
    for (const PsdTriplet& t : form.psdA)
      entries[t.row][t.block].push_back({t.j + 1, t.i + 1, t.value});
    for (const Triplet& t : form.A) {
      std::vector<Entry>& diagonal = entries[t.row][C_.nblocks - 1];
      diagonal.push_back({lp.plus[t.col], lp.plus[t.col], t.value});
      if (lp.minus[t.col] > 0) diagonal.push_back({lp.minus[t.col], lp.minus[t.col], -t.value});
    }
    for (int r = 0; r < k_; ++r)
      for (int b = C_.nblocks; b >= 1; --b)  // prepending keeps the blocks in increasing order
        if (!entries[r][b - 1].empty()) prependBlock(r + 1, b, entries[r][b - 1]);
  }

  void prependBlock(int constraint, int blockNumber, const std::vector<Entry>& entries) {
    sparseblock* block = allocate<sparseblock>(1);
    int count = static_cast<int>(entries.size());
    block->entries = allocate<double>(count + 1);
    block->iindices = allocate<int>(count + 1);
    block->jindices = allocate<int>(count + 1);
    for (int t = 0; t < count; ++t) {
      block->entries[t + 1] = entries[t].value;
      block->iindices[t + 1] = entries[t].i;
      block->jindices[t + 1] = entries[t].j;
    }
    block->numentries = count;
    block->blocknum = blockNumber;
    block->blocksize = C_.blocks[blockNumber].blocksize;
    block->constraintnum = constraint;
    block->next = constraints_[constraint].blocks;
    constraints_[constraint].blocks = block;
  }

  int n_ = 0;
  int k_;
  int numPsd_ = 0;
  blockmatrix C_{};
  double* a_ = nullptr;
  constraintmatrix* constraints_ = nullptr;
  blockmatrix X_{};
  blockmatrix Z_{};
  double* y_ = nullptr;
};

// The work space of one interior-point run, released on every exit.
class CsdpWorkspace {
 public:
  CsdpWorkspace(int n, int k, blockmatrix C) {
    for (blockmatrix* m : {&work1, &work2, &work3, &Zi, &dZ, &dX}) alloc_mat(C, m);
    for (blockmatrix* m : {&cholxinv, &cholzinv, &bestx, &bestz}) alloc_mat_packed(C, m);
    std::size_t length = std::size_t(std::max(n, k)) + 1;
    for (double** v : vectors()) *v = allocate<double>(length);
    O = allocate<double>(std::size_t(k + 1) * (k + 1));
  }

  ~CsdpWorkspace() {
    for (blockmatrix* m : {&work1, &work2, &work3, &Zi, &dZ, &dX}) free_mat(*m);
    for (blockmatrix* m : {&cholxinv, &cholzinv, &bestx, &bestz}) free_mat_packed(*m);
    for (double** v : vectors()) std::free(*v);
    std::free(O);
    std::free(byblocks);
    for (sparseblock* p = fill.blocks; p != nullptr;) {
      sparseblock* next = p->next;
      std::free(p->entries);
      std::free(p->iindices);
      std::free(p->jindices);
      std::free(p);
      p = next;
    }
  }

  CsdpWorkspace(const CsdpWorkspace&) = delete;
  CsdpWorkspace& operator=(const CsdpWorkspace&) = delete;

  std::vector<double**> vectors() {
    return {&workvec1, &workvec2, &workvec3, &workvec4, &workvec5, &workvec6, &workvec7,
            &workvec8, &diagO,    &besty,    &rhs,      &dy,       &dy1,      &Fp};
  }

  blockmatrix work1{}, work2{}, work3{}, Zi{}, dZ{}, dX{};
  blockmatrix cholxinv{}, cholzinv{}, bestx{}, bestz{};
  double *workvec1 = nullptr, *workvec2 = nullptr, *workvec3 = nullptr, *workvec4 = nullptr;
  double *workvec5 = nullptr, *workvec6 = nullptr, *workvec7 = nullptr, *workvec8 = nullptr;
  double *diagO = nullptr, *besty = nullptr, *rhs = nullptr, *dy = nullptr, *dy1 = nullptr;
  double *Fp = nullptr, *O = nullptr;
  sparseblock** byblocks = nullptr;
  constraintmatrix fill{};
};

// Marks the blocks that the Schur complement should treat as sparse and
// chains each block's occurrences across the constraints, in constraint order.
void linkBlocks(int k, blockmatrix C, constraintmatrix* constraints, CsdpWorkspace& work) {
  work.byblocks = allocate<sparseblock*>(C.nblocks + 1);
  std::vector<sparseblock*> last(C.nblocks + 1, nullptr);
  for (int i = 1; i <= k; ++i)
    for (sparseblock* p = constraints[i].blocks; p != nullptr; p = p->next) {
      double entries = p->numentries;
      double size = p->blocksize;
      bool dense =
          1.0 * k * k * entries * entries > 0.125 * k * size * size * size && p->numentries > 5;
      p->issparse = C.blocks[p->blocknum].blockcategory == DIAG || !dense;
      p->nextbyblock = nullptr;
      if (last[p->blocknum] == nullptr)
        work.byblocks[p->blocknum] = p;
      else
        last[p->blocknum]->nextbyblock = p;
      last[p->blocknum] = p;
    }
}

int CsdpProblem::solve(const paramstruc& parameters) {
  initsoln(n_, k_, C_, a_, constraints_, &X_, &y_, &Z_);
  CsdpWorkspace work(n_, k_, C_);
  linkBlocks(k_, C_, constraints_, work);
  const int printLevel = 0;
  makefill(k_, C_, constraints_, &work.fill, work.work1, printLevel);
  sort_entries(k_, C_, constraints_);
  double pobj = 0.0;
  double dobj = 0.0;
  return sdp(n_, k_, C_, a_, 0.0, constraints_, work.byblocks, work.fill, X_, y_, Z_, work.cholxinv,
             work.cholzinv, &pobj, &dobj, work.work1, work.work2, work.work3, work.workvec1,
             work.workvec2, work.workvec3, work.workvec4, work.workvec5, work.workvec6,
             work.workvec7, work.workvec8, work.diagO, work.bestx, work.besty, work.bestz, work.Zi,
             work.O, work.rhs, work.dZ, work.dX, work.dy, work.dy1, work.Fp, printLevel,
             parameters);
}

void readSolution(const StandardForm& form, const LinearLayout& lp, const CsdpProblem& problem,
                  Solution& solution) {
  const blockmatrix& X = problem.X();
  for (int b = 1; b <= problem.numPsd(); ++b) {
    int size = X.blocks[b].blocksize;
    std::vector<double> values(std::size_t(size) * size);
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j)
        values[std::size_t(i) * size + j] = X.blocks[b].data.mat[ijtok(i + 1, j + 1, size)];
    solution.X.push_back(std::move(values));
  }
  solution.x.assign(form.numLinear(), 0.0);
  if (lp.size == 0) return;
  const double* diagonal = X.blocks[X.nblocks].data.vec;
  for (std::size_t col = 0; col < solution.x.size(); ++col)
    solution.x[col] = diagonal[lp.plus[col]] - (lp.minus[col] > 0 ? diagonal[lp.minus[col]] : 0.0);
}

double objectiveValue(const StandardForm& form, const Solution& solution) {
  double value = form.objectiveConstant;
  for (std::size_t col = 0; col < form.c.size(); ++col) value += form.c[col] * solution.x[col];
  for (const PsdTriplet& t : form.psdObjective) {
    int order = form.psdOrders[t.block];
    double entry = solution.X[t.block][std::size_t(t.i) * order + t.j];
    value += (t.i == t.j ? 1.0 : 2.0) * t.value * entry;
  }
  return value;
}

}  // namespace

long long CsdpBackend::totalIterations() { return iterationsInProcess; }

bool CsdpBackend::accepts(const StandardForm& form) const {
  for (const Cone& cone : form.cones)
    if (cone.kind != ConeKind::Free && cone.kind != ConeKind::NonNegative) return false;
  return form.numRows > 0 && (form.numLinear() > 0 || !form.psdOrders.empty());
}

Solution CsdpBackend::solve(const StandardForm& form, const Settings& settings) {
  std::lock_guard<std::mutex> lock(csdpMutex);
  LinearLayout lp(form);
  CsdpProblem problem(form, lp);
  iterationsOfCurrentSolve = 0;
  int code = problem.solve(defaultParameters(settings));
  Solution solution;
  solution.status = statusOfReturnCode(code);
  solution.message = messageOf(code);
  solution.iterations = iterationsOfCurrentSolve;
  readSolution(form, lp, problem, solution);
  solution.primalObjective = objectiveValue(form, solution);
  // Proven from y alone, with Z recomputed as A^T y - C rather than taken
  // from the solver, so it holds whatever CSDP's status.
  solution.certifiedBound = DualCertificate(form).bound(problem.y());
  return solution;
}

}  // namespace conic

// CSDP calls this once per iteration; it replaces the library's own, which
// does the same and never stops early. Counting here gives the iterations.
extern "C" int user_exit(int, int, struct blockmatrix, double*, double, double, double,
                         struct constraintmatrix*, struct blockmatrix, double*, struct blockmatrix,
                         struct paramstruc) {
  ++conic::iterationsOfCurrentSolve;
  ++conic::iterationsInProcess;
  return 0;
}
