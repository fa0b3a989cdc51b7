/*
 * Detects collisions and contacts between teeth of the upper and lower arch, and searches for
 * tooth poses that reach a wanted depth. After init has built the direction table and tooth sets,
 * detect refreshes poses, then passes masked pairs to collideLR and collideBite, which meet in
 * collidePair. Depths gather in d_pairs; d_collided marks the teeth that met in the latest pass
 * and steers the painting. Pairs in which nothing moved are skipped and keep their old record, so
 * a full comparison needs invalidatePoses before detect. The searches move a tooth, run detect and
 * read the depth back from d_pairs.
 */
#include "collision/CollMouthType.h"

#include "collision/CollArchType.h"
#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "collision/CollidableMesh.h"
#include "collision/CollisionLog.h"
#include "core/Markup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

bool IsUpper(int n) { return n >= 1 && n <= 16; }
bool IsLower(int n) { return n >= 17 && n <= 32; }

}  // namespace

CollMouthType::CollMouthType() : d_lower(std::make_unique<CollArchType>()), d_upper(std::make_unique<CollArchType>()) {
    // setMaskAll, reached through reset, compares each entry with its old value, so the mask needs
    // defined contents first.
    std::memset(d_toothMask, 0, sizeof d_toothMask);
    reset();
}

CollMouthType::~CollMouthType() = default;

// Visits the upper teeth, then the lower ones. std::invoke lets op be a lambda taking the tooth or
// a pointer to a member function such as &CollToothType::resetPose.
template <class Op>
void CollMouthType::forEachTooth(Op op) {
    for (CollArchType* set : {d_upper.get(), d_lower.get()})
        for (CollToothType* t : set->getTeeth()) std::invoke(op, t);
}

void CollMouthType::reset() {
    d_precision = false;
    d_interArch = false;
    d_intraArch = false;
    d_detectOnlyFlag = true;
    setMaskAll(true);
}

// The table and its frames are filled before the arches are built, because build receives this
// engine. Quick mode ignores count and leaves the table empty; so does a count other than 73 or 3,
// and directionAngles then returns false.
void CollMouthType::init(CollidableArchPair* arches, int count) {
    d_directionTable.clear();
    if (d_mode == kQuickMode) {
        d_directionCount = 5;
    } else {
        d_directionCount = count;
        // 73 is the straight direction plus three elevations of 24 azimuths, 15 degrees apart.
        // Azimuth 45 at elevation 90 is k = 3 in the second ring, so its index is 1 + 24 + 3 = 28.
        if (count == 73) {
            d_directionTable.emplace_back(0.0f, 0.0f);
            for (float elevation : {60.0f, 90.0f, 120.0f})
                for (int k = 0; k < 24; ++k) d_directionTable.emplace_back(15.0f * k, elevation);
        } else if (count == 3) {
            d_directionTable = {{0.0f, 0.0f}, {0.0f, 90.0f}, {180.0f, 90.0f}};
        }
    }
    // Every detection turns frames by these entries many times over: the
    // turns are made once, by the same steps a tooth state would take.
    d_directionFrames.clear();
    for (const auto& [azimuth, elevation] : d_directionTable) {
        FrameType turn, back;
        turn.rotateZ(azimuth);
        turn.rotateY(elevation);
        // The inverse undoes the turns in reverse order with negated angles: elevation first, then
        // azimuth.
        back.rotateY(-elevation);
        back.rotateZ(-azimuth);
        d_directionFrames.emplace_back(turn, back);
    }
    d_upper->build(arches ? arches->GetUpper() : nullptr, this, d_directionCount);
    d_lower->build(arches ? arches->GetLower() : nullptr, this, d_directionCount);
}

bool CollMouthType::directionAngles(int i, double& azimuth, double& elevation) const {
    if (i < 0 || i >= static_cast<int>(d_directionTable.size())) return false;
    azimuth = d_directionTable[i].first;
    elevation = d_directionTable[i].second;
    return true;
}

// The pointer leads into d_directionFrames, which init refills, so it must not be kept across a
// call of init.
const FrameType* CollMouthType::directionFrame(int i, bool inverse) const {
    if (d_mode == kQuickMode || i < 0 || i >= static_cast<int>(d_directionFrames.size())) return nullptr;
    return inverse ? &d_directionFrames[i].second : &d_directionFrames[i].first;
}

FrameType CollMouthType::upperJawFrame() const {
    const CollidableArch* arch = d_upper->getArch();
    return arch ? arch->getJawFrame() : FrameType();
}

// Numbers outside the mask array count as masked out, so callers may pass any tooth number.
bool CollMouthType::getMask(int toothNumber) const {
    return toothNumber >= 0 && toothNumber < kMaskSize && d_toothMask[toothNumber] != 0;
}

bool CollMouthType::wasCollided(int toothNumber) const {
    return toothNumber >= 0 && toothNumber < kMaskSize && d_collided[toothNumber] != 0;
}

CollToothType* CollMouthType::findTooth(int toothNumber) const {
    CollToothType* t = d_upper->findTooth(toothNumber);
    return t ? t : d_lower->findTooth(toothNumber);
}

void CollMouthType::rebuildRelativeFrame() {
    // A tooth's pose ends in its jaw's own coordinates (the jaw frame's
    // space); the scene is reached through the jaw's placement, then its
    // motion, then out of the jaw frame. Upper posed coordinates therefore
    // reach the lower jaw's through the placement and the upper motion, out
    // of the upper jaw frame, into the lower jaw frame and back through the
    // lower motion (a * b applies b first).
    const CollidableArch* upper = d_upper->getArch();
    const FrameType jaw = upper ? upper->getJawFrame() : FrameType();
    d_relative = d_lower->getLastPose().inverse() * d_lower->getStartPose() * d_upper->getStartPose().inverse() *
                 d_upper->getLastPose() * jaw;
}

// The order matters: arch poses decide d_archMoved, which collideBite reads, and the teeth must be
// up to date before their pairs are compared. The result and d_collided cover just the pairs
// compared in this pass; a pair skipped because nothing moved adds nothing to either.
bool CollMouthType::detect() {
    const bool lowerMoved = d_lower->updatePose();
    const bool upperMoved = d_upper->updatePose();
    // A mouth state just read counts as moved once, whatever the poses say.
    d_archMoved = d_pendingArchMove || lowerMoved || upperMoved;
    d_pendingArchMove = false;
    if (d_archMoved) rebuildRelativeFrame();
    d_lower->updateTeeth();
    d_upper->updateTeeth();

    std::memset(d_collided, 0, sizeof d_collided);
    bool any = false;
    if (d_intraArch) {
        neighbourTests(d_upper.get(), any);
        neighbourTests(d_lower.get(), any);
    }
    if (d_interArch) {
        for (CollToothType* p : d_upper->getTeeth()) {
            if (!getMask(p->getToothId())) continue;
            for (CollToothType* q : d_lower->getTeeth()) {
                if (!getMask(q->getToothId())) continue;
                if (collideBite(p, q)) any = true;
            }
        }
    }
    if (d_biteShown) paintBiteMarks();
    if (d_neighbourShown) paintNeighbourMarks();
    // The pair tests clear the marks of teeth that touch no more, shown or not.
    const bool shown = d_biteShown || d_neighbourShown;
    forEachTooth([this, shown](CollToothType* t) {
        if (shown && wasCollided(t->getToothId())) t->markModified();
        else t->markChangedColours();
    });
    return any;
}

void CollMouthType::neighbourTests(CollArchType* set, bool& any) {
    // Consecutive masked teeth: a masked-out tooth leaves its neighbours facing each other.
    CollToothType* previous = nullptr;
    // If the set holds 4, 5 and 6 in that order and 5 is masked out, 4 is compared with 6. The
    // previous tooth advances whether or not the pair met.
    for (CollToothType* current : set->getTeeth()) {
        if (!getMask(current->getToothId())) continue;
        if (previous && collideLR(previous, current)) any = true;
        previous = current;
    }
}

// Null when the pair has no record yet; compare appends one when needed. Both callers use the
// pointer before compare can change the list.
CollPairType* CollMouthType::findRecord(int a, int b) {
    for (CollPairType& record : d_pairs)
        if (record.matches(a, b)) return &record;
    return nullptr;
}

// Compares an upper tooth p with a lower tooth q. Movement of either arch is enough to make a
// comparison necessary, since it shifts the teeth against each other even when their own poses
// stay put.
bool CollMouthType::collideBite(CollToothType* p, CollToothType* q) {
    if (!p || !q) return false;
    if (!d_archMoved && !p->hasMoved() && !q->hasMoved()) return false;
    const int pn = p->getToothId();
    const int qn = q->getToothId();
    if (!opposes(pn, qn)) return false;
    if (!IsUpper(pn) || !IsLower(qn)) {
        collisionLog::Warn("Error: CollMouthType::collideBite");
        return false;
    }
    if (!getMask(pn) || !getMask(qn)) return false;
    rebuildRelativeFrame();
    // Read from the right: out of p's own space into the upper jaw, across to the lower jaw, then
    // into q's space. This is why q comes first in collidePair below, whose frame must lead from
    // the second tooth to the first.
    const FrameType rel = q->getPose().inverse() * d_relative * p->getPose();
    // An earlier depth must not outlive its contact. Zero is also what the searches read as "no
    // collision".
    if (CollPairType* record = findRecord(pn, qn)) record->setDepth(0.0f);
    // Just the marks these two left on each other go; marks from other opponents stay.
    p->clearBiteFrom(qn);
    q->clearBiteFrom(pn);
    const int straight = straightDirection();
    const bool result = collidePair(q, straight, p, straight, rel);
    if (result) d_collided[pn] = d_collided[qn] = 1;
    return result;
}

// Compares two neighbours of one arch. d_archMoved is not consulted, because a jaw carries both
// teeth along and leaves the distance between them unchanged.
bool CollMouthType::collideLR(CollToothType* p, CollToothType* q) {
    if (!p || !q) return false;
    if (!p->hasMoved() && !q->hasMoved()) return false;
    const int pn = p->getToothId();
    const int qn = q->getToothId();
    if (IsUpper(pn) != IsUpper(qn)) {
        collisionLog::Warn("Error: CollMouthType::collideLR");
        return false;
    }
    if (!getMask(pn) || !getMask(qn)) return false;
    const FrameType rel = p->getPose().inverse() * q->getPose();
    if (CollPairType* record = findRecord(pn, qn)) record->setDepth(0.0f);
    const int dp = p->findFacingDirection(q, 0);
    const int dq = q->findFacingDirection(p, 1);
    // Without a facing direction on both sides there are no buffers to compare. The depth in the
    // record has already been set to 0 by then.
    if (dp == -1 || dq == -1) return false;
    p->clearNeighbourFrom(qn);
    q->clearNeighbourFrom(pn);
    const bool result = collidePair(p, dp, q, dq, rel);
    if (result) d_collided[pn] = d_collided[qn] = 1;
    return result;
}

// rel carries b's tooth space into a's. Both buffers must be active, otherwise the pair counts as
// not met and no record is written.
bool CollMouthType::collidePair(CollToothType* a, int directionA, CollToothType* b, int directionB,
                                const FrameType& rel) {
    if (!a || !b || !a->isActive(directionA) || !b->isActive(directionB)) return false;
    // From b's projection frame back to b's tooth space, through rel into a's tooth space, then
    // into a's projection frame, where a's height grid can be looked up.
    const FrameType toA = a->getProjectionFrame(directionA) * rel * b->getInverseProjectionFrame(directionB);
    const CollidableArch* arch = a->getCollidable() ? a->getCollidable()->GetArch() : nullptr;
    const FrameType jaw = arch ? arch->getJawFrame() : FrameType();
    const FrameType base = arch ? arch->getBaseFrame() : FrameType();
    // Carries contact points from a's projection frame through its tooth space and pose, then out
    // of the base frame and into the jaw frame. A tooth without an arch uses default frames for
    // the last two.
    const FrameType output = jaw * base.inverse() * a->getPose() * a->getInverseProjectionFrame(directionA);
    return a->getBuffer(directionA)->compare(*b->getBuffer(directionB), toA, d_pairs, output);
}

void CollMouthType::paintMarks(bool bite) {
    forEachTooth([this, bite](CollToothType* t) {
        if (wasCollided(t->getToothId())) t->paint(bite);
    });
    colouringShown(bite) = true;
}

// Returns early when this kind of colouring is not shown, which spares a pass over the teeth.
void CollMouthType::clearColouring(bool bite) {
    if (!colouringShown(bite)) return;
    forEachTooth([bite](CollToothType* t) { t->clear(bite, -1); });
    colouringShown(bite) = false;
}

void CollMouthType::setTests(bool bite, bool on) {
    testsOn(bite) = on;
    if (on) {
        // Teeth that have not moved would be skipped and stay out of d_collided, and paintMarks
        // would then leave them unpainted.
        invalidatePoses();
        detect();
        paintMarks(bite);
    } else {
        clearColouring(bite);
    }
    forEachTooth(&CollToothType::markModified);
}

// Runs both kinds of test once and leaves both flags off, whatever they were before.
void CollMouthType::forceDetect() {
    d_interArch = true;
    d_intraArch = true;
    // Disturbs the stored upper pose ahead of detect, whose updatePose decides whether the arch
    // moved and so whether unmoved bite pairs are compared.
    d_upper->getLastPose().rotateZ(35.5);
    // Every tooth counts as moved too, so that the neighbour pairs are
    // compared as well as the bite pairs.
    invalidatePoses();
    detect();
    d_interArch = false;
    d_intraArch = false;
}

void CollMouthType::setDepthRounding(bool on) {
    forEachTooth([on](CollToothType* t) { t->setDepthRounding(on); });
}

// Changes the entry alone; unlike setMaskAll and setMaskFor it does not reset the tooth poses.
void CollMouthType::setMask(int toothNumber, bool on) {
    if (toothNumber >= 0 && toothNumber < kMaskSize) d_toothMask[toothNumber] = on ? 1 : 0;
}

void CollMouthType::setMaskAll(bool on) {
    bool changed = false;
    for (std::uint8_t& entry : d_toothMask) {
        if ((entry != 0) != on) changed = true;
        entry = on ? 1 : 0;
    }
    // A changed mask brings in pairs that were not compared before, or makes new neighbours,
    // though no tooth has moved. An unchanged mask costs no new comparison.
    if (changed) invalidatePoses();
}

// Numbers not listed keep their entry. Those out of range are skipped, and a duplicate finds its
// entry already set.
void CollMouthType::setMaskFor(const std::vector<int>& toothNumbers, bool on) {
    bool changed = false;
    for (int n : toothNumbers) {
        if (n < 0 || n >= kMaskSize) continue;
        if ((d_toothMask[n] != 0) != on) changed = true;
        d_toothMask[n] = on ? 1 : 0;
    }
    if (changed) invalidatePoses();
}

void CollMouthType::invalidatePoses() {
    // Built by the constructor before the sets exist.
    if (!d_upper || !d_lower) return;
    forEachTooth(&CollToothType::resetPose);
}

void CollMouthType::writeXml(Markup& xml) const {
    xml.AddElement("Member", " ");
    xml.SetBoolAttribute("d_archMoved", d_archMoved);
    xml.SetBoolAttribute("d_precision", d_precision);
    xml.SetBoolAttribute("d_interArch", d_interArch);
    xml.SetBoolAttribute("d_intraArch", d_intraArch);
    xml.SetBoolAttribute("d_detectOnlyFlag", d_detectOnlyFlag);
    for (int i = 0; i < kMaskSize; ++i)
        xml.SetBoolAttribute(("d_toothMask" + std::to_string(i)).c_str(), d_toothMask[i] != 0);
}

namespace {

// These names must match the ones in writeXml and readXml; a flag missing here would be read
// without being checked.
constexpr const char* kXmlFlags[] = {"d_archMoved", "d_precision", "d_interArch", "d_intraArch", "d_detectOnlyFlag"};

}  // namespace

// An absent attribute passes, as does a form without "Member", which readXml leaves unread. Any
// text other than "true" or "false" fails.
bool CollMouthType::isSoundXml(Markup& xml) {
    if (!xml.FindElement("Member")) return true;
    auto sound = [&xml](const std::string& name) {
        const std::string value = xml.GetAttribute(name.c_str());
        return value.empty() || value == "true" || value == "false";
    };
    for (const char* name : kXmlFlags)
        if (!sound(name)) return false;
    for (int i = 0; i < kMaskSize; ++i)
        if (!sound("d_toothMask" + std::to_string(i))) return false;
    return true;
}

// An absent attribute reads as false, so a missing mask entry masks that tooth out.
void CollMouthType::readXml(Markup& xml) {
    if (!xml.FindElement("Member")) return;
    auto flag = [&xml](const std::string& name) { return xml.GetAttribute(name.c_str()) == "true"; };
    d_archMoved = flag("d_archMoved");
    d_pendingArchMove = d_archMoved;
    d_precision = flag("d_precision");
    d_interArch = flag("d_interArch");
    d_intraArch = flag("d_intraArch");
    d_detectOnlyFlag = flag("d_detectOnlyFlag");
    for (int i = 0; i < kMaskSize; ++i) d_toothMask[i] = flag("d_toothMask" + std::to_string(i)) ? 1 : 0;
}

// Three flag bytes, then one byte per mask entry, so the buffer must hold 3 + kMaskSize bytes. The
// two test flags, d_interArch and d_intraArch, are in the XML form but not here.
void CollMouthType::writeBytes(char* buffer) const {
    buffer[0] = d_archMoved ? 1 : 0;
    buffer[1] = d_precision ? 1 : 0;
    buffer[2] = d_detectOnlyFlag ? 1 : 0;
    for (int i = 0; i < kMaskSize; ++i) buffer[3 + i] = d_toothMask[i] != 0 ? 1 : 0;
}

// Byte 0 is not read, since the arches count as moved after loading in any case. The test flags
// keep their present values.
void CollMouthType::readBytes(const char* buffer, int& count) {
    d_precision = buffer[1] != 0;
    d_detectOnlyFlag = buffer[2] != 0;
    for (int i = 0; i < kMaskSize; ++i) d_toothMask[i] = buffer[3 + i] != 0 ? 1 : 0;
    // The first detection after loading compares every bite pair.
    d_archMoved = true;
    d_pendingArchMove = true;
    count = kByteSize;
}

// Starting from 0 means that gaps, whose depths are negative, also give 0. A result above 0 is
// therefore a real overlap.
float CollMouthType::maxDepthOf(CollidableMesh* tooth) const {
    float deepest = 0.0f;
    if (!tooth) return deepest;
    const int n = tooth->GetToothId();
    for (const CollPairType& record : d_pairs) deepest = std::max(deepest, record.depthFor(n));
    return deepest;
}

// Fills the list with the opposing teeth in ascending order, then the tooth itself, then its
// neighbours in the arch, fewer at either end of the row. Earlier contents are dropped.
void CollMouthType::collectContactTeeth(std::vector<int>& numbers, CollidableMesh* tooth) const {
    numbers.clear();
    if (!tooth) return;
    const int n = tooth->GetToothId();
    const CollArchType* other = IsUpper(n) ? d_lower.get() : d_upper.get();
    for (CollToothType* t : other->getTeeth())
        if (opposes(n, t->getToothId())) numbers.push_back(t->getToothId());
    std::sort(numbers.begin(), numbers.end());
    numbers.push_back(n);
    if (const CollidableArch* arch = tooth->GetArch()) {
        const auto& teeth = arch->getTeeth();
        const auto at = std::find(teeth.begin(), teeth.end(), tooth);
        if (at != teeth.end()) {
            if (at != teeth.begin()) numbers.push_back((*(at - 1))->GetToothId());
            if (at + 1 != teeth.end()) numbers.push_back((*(at + 1))->GetToothId());
        }
    }
}

// Teeth already in the mask stay there, so their pairs are tested too. Which kinds of pair are
// compared still depends on d_interArch and d_intraArch.
bool CollMouthType::detectPair(int a, int b) {
    setMaskFor({a, b}, true);
    return detect();
}

// Depth 0 stands for no collision, so it never meets a target, however close to 0 that is. With a
// tolerance of 0.05 and a target of 0.3, a depth of 0.32 would do and 0.4 would not.
bool CollMouthType::metTarget(float depth, float target) const {
    return depth != 0.0f && std::fabs(depth - target) <= d_searchTolerance;
}

// Steps before it measures, so the starting pose itself is not tested. The step keeps its size,
// and one that is too large can jump past the target. On failure the tooth and pose stay at the
// last position tried, and the contacts stay in the mask. pose is purely an output; the start
// comes from the tooth.
template <class Step>
bool CollMouthType::searchBySteps(FrameType& pose, CollidableMesh* tooth, float target, Step step) {
    if (!tooth) return false;
    FrameType current = tooth->GetCombinedPose();
    std::vector<int> contacts;
    collectContactTeeth(contacts, tooth);
    setMaskFor(contacts, true);
    // A tooth that does not move, or a target that cannot be reached, would
    // otherwise keep the search going for ever.
    for (int pass = 0; pass < kSearchPasses; ++pass) {
        step(current);
        tooth->SetCombinedPose(current);
        pose = current;
        detect();
        if (metTarget(maxDepthOf(tooth), target)) return true;
    }
    return false;
}

// The sign of step gives the sense of the turn, and the search does not reverse.
bool CollMouthType::searchDepthRotatingX(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f.rotateX(step); });
}

bool CollMouthType::searchDepthRotatingY(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f.rotateY(step); });
}

bool CollMouthType::searchDepthRotatingZ(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f.rotateZ(step); });
}

namespace {

FrameType StepAlong(double x, double y, double z) { return FrameType(QuaternionType(), Vector3d(x, y, z)); }

}  // namespace

bool CollMouthType::searchDepthMovingX(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    // Multiplying from the left applies the shift after the pose, so the tooth moves along the
    // axes of the space it is posed in, not along its own tilted ones.
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f = StepAlong(step, 0, 0) * f; });
}

bool CollMouthType::searchDepthMovingY(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f = StepAlong(0, step, 0) * f; });
}

bool CollMouthType::searchDepthMovingZ(FrameType& pose, CollidableMesh* tooth, float step, float target) {
    return searchBySteps(pose, tooth, target, [step](FrameType& f) { f = StepAlong(0, 0, step) * f; });
}

// Halves the interval between the present pose (t = 0) and end (t = 1), which presumes that depth
// grows along the way. Say the target is 0.3: a depth of 0.8 at t = 1 leads to t = 0.5, and no
// collision there leads to t = 0.75. An end pose that collides less deeply than the target puts
// both bounds at 1, and the search fails.
bool CollMouthType::searchDepthAlongMotion(FrameType& pose, CollidableMesh* tooth, const FrameType& end,
                                           float target) {
    if (!tooth) return false;
    const FrameType start = tooth->GetCombinedPose();
    std::vector<int> contacts;
    collectContactTeeth(contacts, tooth);
    setMaskFor(contacts, true);
    tooth->SetCombinedPose(end);
    double lower = 0.0, upper = 1.0, t = 1.0;
    for (int pass = 0; pass < kSearchPasses; ++pass) {
        pose = FrameType::interpolate(start, end, t, t);
        tooth->SetCombinedPose(pose);
        detect();
        const float depth = maxDepthOf(tooth);
        // The end pose itself does not collide: nothing lies between.
        if (depth == 0.0f && t == 1.0) return false;
        // The test against 0 matters for a target of 0 or below, where "no collision" would
        // otherwise pass as deep enough.
        if (depth >= target && depth != 0.0f)
            upper = t;
        else
            lower = t;
        t = (lower + upper) / 2;
        // t already holds the next guess here, but pose and the tooth still have the position
        // whose depth was measured.
        if (metTarget(depth, target)) return true;
    }
    return false;
}
