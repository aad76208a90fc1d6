#!/usr/bin/env python3
"""Builds the player characters and their animations as data files.

Writes, relative to the asset folder (the parent of this file's folder):
  Characters/Male.json, Characters/Female.json, Characters/Daily.json   the models
  anims/controllers/player.json                                         the controller
  anims/player/*.json                                                   the clips
  anims/controllers/deco.json, anims/deco/*.json                        outfit decorations
  materials/mat_char_<id>.json, materials/char_*.json                   their materials

The three models share one skeleton (same joints, same bone lengths), so one set of
clips drives all of them; they differ in the meshes on the bones and in their outfits.
Strikes are posed by two-bone inverse kinematics: for every kick and punch height the
striking collider sweeps up through the band of target heights that picks that state,
at the strike distance in front of the character. Run it after changing the skeleton,
the zones or the poses:  python3 assets/Characters/make_characters.py
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)

# ---------------------------------------------------------------------------------------
# Tuning shared with the game code (see assets/Characters/README.md).

# Horizontal distances from the character to the cap it strikes: the objects put their
# stand markers 0.9 (bottles) to 1.1 (large special objects) in front of the cap.
STRIKE_DISTANCE = 0.9           # where the zone markers stand; kicks are aimed here
KICK_REACH = [(0.9, 0.07), (1.0, 0.11)]    # (distance, cap trigger radius) every kick must reach
PUNCH_DISTANCE = 1.05
PUNCH_REACH = [(1.0, 0.11), (1.1, 0.12)]   # punched objects are the large special ones
FOOT_ZONE = (0.35, 1.50)        # world heights bounding the nine kick steps
HAND_ZONE = (0.60, 1.50)        # world heights bounding the five punch steps
KICK_COUNT = 9
PUNCH_COUNT = 5
FOOT_STRIKE = (0.0, -0.02, -0.075)  # striking sphere centre in the foot's frame
FOOT_STRIKE_RADIUS = 0.075
HAND_STRIKE = (0.0, -0.06, 0.0)     # in the hand's frame
HAND_STRIKE_RADIUS = 0.07

KICK_LENGTH = 0.9               # seconds at speed 1 (the game plays kicks at about 1.35)
PUNCH_LENGTH = 0.8

# ---------------------------------------------------------------------------------------
# Vectors and quaternions (w, x, y, z), the same algebra as glm.


def v_add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def v_sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def v_mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def v_dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def v_len(a): return math.sqrt(v_dot(a, a))
def v_lerp(a, b, t): return v_add(a, v_mul(v_sub(b, a), t))


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    n = v_len(a)
    return v_mul(a, 1.0 / n) if n > 1e-9 else (0.0, 0.0, 0.0)


QI = (1.0, 0.0, 0.0, 0.0)


def q_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def q_conj(q): return (q[0], -q[1], -q[2], -q[3])


def q_norm(q):
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def q_rot(q, v):
    p = q_mul(q_mul(q, (0.0, v[0], v[1], v[2])), q_conj(q))
    return (p[1], p[2], p[3])


def q_axis(axis, deg):
    a = math.radians(deg) * 0.5
    s = math.sin(a)
    n = v_norm(axis)
    return (math.cos(a), n[0] * s, n[1] * s, n[2] * s)


def q_euler(x=0.0, y=0.0, z=0.0):
    """Engine order: z first, then x, then y (q = qy * qx * qz)."""
    return q_mul(q_axis((0, 1, 0), y), q_mul(q_axis((1, 0, 0), x), q_axis((0, 0, 1), z)))


def q_from_basis(X, Y, Z):
    """Rotation whose columns are the images of the local axes."""
    m00, m01, m02 = X[0], Y[0], Z[0]
    m10, m11, m12 = X[1], Y[1], Z[1]
    m20, m21, m22 = X[2], Y[2], Z[2]
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        q = (0.25 * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s)
    elif m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        q = ((m21 - m12) / s, 0.25 * s, (m01 + m10) / s, (m02 + m20) / s)
    elif m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        q = ((m02 - m20) / s, (m01 + m10) / s, 0.25 * s, (m12 + m21) / s)
    else:
        s = math.sqrt(1.0 + m22 - m00 - m11) * 2
        q = ((m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25 * s)
    return q_norm(q)


def q_slerp(a, b, t):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b = tuple(-c for c in b)
        d = -d
    if d > 0.9995:
        return q_norm(tuple(x + (y - x) * t for x, y in zip(a, b)))
    th = math.acos(min(1.0, d))
    s = math.sin(th)
    wa = math.sin((1 - t) * th) / s
    wb = math.sin(t * th) / s
    return tuple(wa * x + wb * y for x, y in zip(a, b))


# ---------------------------------------------------------------------------------------
# The skeleton. The character faces -z; its left is +x. Bones hang along -y at rest.

JOINTS = [
    # name, parent, rest local position
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", "Hips", (0.0, 0.10, 0.0)),
    ("Chest", "Spine", (0.0, 0.24, 0.0)),
    ("Head", "Chest", (0.0, 0.21, 0.0)),
    ("UpperArmL", "Chest", (0.19, 0.16, 0.0)),
    ("LowerArmL", "UpperArmL", (0.0, -0.28, 0.0)),
    ("HandL", "LowerArmL", (0.0, -0.26, 0.0)),
    ("UpperArmR", "Chest", (-0.19, 0.16, 0.0)),
    ("LowerArmR", "UpperArmR", (0.0, -0.28, 0.0)),
    ("HandR", "LowerArmR", (0.0, -0.26, 0.0)),
    ("UpperLegL", "Hips", (0.095, -0.06, 0.0)),
    ("LowerLegL", "UpperLegL", (0.0, -0.42, 0.0)),
    ("FootL", "LowerLegL", (0.0, -0.41, 0.0)),
    ("UpperLegR", "Hips", (-0.095, -0.06, 0.0)),
    ("LowerLegR", "UpperLegR", (0.0, -0.42, 0.0)),
    ("FootR", "LowerLegR", (0.0, -0.41, 0.0)),
]
PARENT = {n: p for n, p, _ in JOINTS}
REST = {n: pos for n, _, pos in JOINTS}
ORDER = [n for n, _, _ in JOINTS]


def path_of(name):
    parts = []
    n = name
    while n:
        parts.append(n)
        n = PARENT[n]
    return "/".join(reversed(parts))


class Pose:
    def __init__(self):
        self.rot = {n: QI for n in ORDER}
        self.hips = REST["Hips"]

    def copy(self):
        p = Pose()
        p.rot = dict(self.rot)
        p.hips = self.hips
        return p

    def world(self):
        pos, rot = {}, {}
        for n in ORDER:
            par = PARENT[n]
            local = self.hips if n == "Hips" else REST[n]
            if par is None:
                pos[n], rot[n] = local, self.rot[n]
            else:
                pos[n] = v_add(pos[par], q_rot(rot[par], local))
                rot[n] = q_mul(rot[par], self.rot[n])
        return pos, rot

    def point(self, joint, offset):
        pos, rot = self.world()
        return v_add(pos[joint], q_rot(rot[joint], offset))


def bone_rotation(down_dir, side_hint, side_is_minus_z):
    """World rotation taking local -y to down_dir, with local -z (or +z) towards the hint."""
    Y = v_mul(v_norm(down_dir), -1.0)
    h = v_sub(side_hint, v_mul(Y, v_dot(side_hint, Y)))
    if v_len(h) < 1e-6:
        h = (0.0, 0.0, -1.0) if abs(Y[2]) < 0.9 else (0.0, 1.0, 0.0)
        h = v_sub(h, v_mul(Y, v_dot(h, Y)))
    h = v_norm(h)
    Z = v_mul(h, -1.0) if side_is_minus_z else h
    X = v_cross(Y, Z)
    return q_from_basis(X, Y, Z)


def solve_two_bone(pose, upper, lower, end, target, pole, knee_forward):
    """Points upper and lower so that end's joint lands on target (clamped to reach).
    Returns how far the end joint stays from the target."""
    pos, rot = pose.world()
    par = PARENT[upper]
    prot = rot[par]
    s = pos[upper]
    a = v_len(REST[lower])
    b = v_len(REST[end])
    to = v_sub(target, s)
    d = max(abs(a - b) + 1e-4, min(a + b - 1e-4, v_len(to)))
    u = v_norm(to)
    cos_a = max(-1.0, min(1.0, (a * a + d * d - b * b) / (2 * a * d)))
    sin_a = math.sqrt(max(0.0, 1 - cos_a * cos_a))
    p = v_norm(v_sub(pole, v_mul(u, v_dot(pole, u))))
    upper_dir = v_add(v_mul(u, cos_a), v_mul(p, sin_a))
    knee = v_add(s, v_mul(upper_dir, a))
    end_pos = v_add(s, v_mul(u, d))
    lower_dir = v_norm(v_sub(end_pos, knee))
    w_upper = bone_rotation(upper_dir, pole, knee_forward)
    w_lower = bone_rotation(lower_dir, pole, knee_forward)
    pose.rot[upper] = q_norm(q_mul(q_conj(prot), w_upper))
    pose.rot[lower] = q_norm(q_mul(q_conj(w_upper), w_lower))
    return v_len(v_sub(end_pos, target))


def leg_ik(pose, side, ankle, pole=(0.0, 0.3, -1.0), foot_world=None):
    err = solve_two_bone(pose, "UpperLeg" + side, "LowerLeg" + side, "Foot" + side, ankle, pole, True)
    if foot_world is not None:
        _, rot = pose.world()
        pose.rot["Foot" + side] = q_norm(q_mul(q_conj(rot["LowerLeg" + side]), foot_world))
    return err


def arm_ik(pose, side, wrist, pole):
    return solve_two_bone(pose, "UpperArm" + side, "LowerArm" + side, "Hand" + side, wrist, pole, False)


def strike_foot(pose, side, target, foot_pitch, pole):
    """Places the foot's striking sphere on target, the foot pitched by foot_pitch (local x)."""
    pose.rot["Foot" + side] = q_euler(x=foot_pitch)
    err = 0.0
    for _ in range(8):
        pos, rot = pose.world()
        foot_rot = q_mul(rot["LowerLeg" + side], pose.rot["Foot" + side])
        ankle = v_sub(target, q_rot(foot_rot, FOOT_STRIKE))
        err = solve_two_bone(pose, "UpperLeg" + side, "LowerLeg" + side, "Foot" + side, ankle, pole, True)
    return err


def strike_hand(pose, side, target, pole):
    err = 0.0
    for _ in range(8):
        pos, rot = pose.world()
        hand_rot = q_mul(rot["LowerArm" + side], pose.rot["Hand" + side])
        wrist = v_sub(target, q_rot(hand_rot, HAND_STRIKE))
        err = arm_ik(pose, side, wrist, pole)
    return err


# ---------------------------------------------------------------------------------------
# Poses.

FLAT_FOOT = QI  # a foot flat on the ground, toes to -z
ANKLE_Y = 0.06


def set_spine(p, hips_pos, hips=(0, 0, 0), spine=(0, 0, 0), chest=(0, 0, 0), head=(0, 0, 0)):
    p.hips = hips_pos
    p.rot["Hips"] = q_euler(*hips)
    p.rot["Spine"] = q_euler(*spine)
    p.rot["Chest"] = q_euler(*chest)
    p.rot["Head"] = q_euler(*head)


def set_arm(p, side, upper, lower, hand=(0, 0, 0)):
    """Euler angles of one arm; the right arm takes the mirrored y and z angles."""
    m = 1 if side == "L" else -1
    p.rot["UpperArm" + side] = q_euler(upper[0], upper[1] * m, upper[2] * m)
    p.rot["LowerArm" + side] = q_euler(lower[0], lower[1] * m, lower[2] * m)
    p.rot["Hand" + side] = q_euler(hand[0], hand[1] * m, hand[2] * m)


def plant(p, side, x, z, y=ANKLE_Y, yaw=0.0, pole=(0.0, 0.3, -1.0), toe_pitch=0.0):
    return leg_ik(p, side, (x, y, z), pole, q_euler(x=toe_pitch, y=yaw))


def guard_arms(p, tight=1.0):
    set_arm(p, "L", (70 * tight, 0, 18), (95 * tight, 0, 0), (0, 0, 0))
    set_arm(p, "R", (62 * tight, 0, 20), (105 * tight, 0, 0), (0, 0, 0))


def idle_pose(breath=0.0):
    p = Pose()
    set_spine(p, (0, 0.95 - 0.006 * breath, 0), (0, 0, 0), (-1 - 1.5 * breath, 0, 0), (1.5 * breath, 0, 0), (2 - breath, 0, 0))
    set_arm(p, "L", (4 + 2 * breath, 0, 7 + 2 * breath), (12, 0, 0))
    set_arm(p, "R", (4 + 2 * breath, 0, 7 + 2 * breath), (12, 0, 0))
    plant(p, "L", 0.11, 0.0)
    plant(p, "R", -0.11, 0.0)
    return p


def stance_pose(bounce=0.0, variant=0):
    """The wind-up stance of PRE_KICK: variant 0 a fighting guard, 1 a loaded hop."""
    p = Pose()
    if variant == 0:
        set_spine(p, (0.0, 0.905 + 0.02 * bounce, 0.02), (0, -14, 0), (-4, 0, 0), (-2, 6, 0), (0, 8, 0))
        guard_arms(p)
        plant(p, "L", 0.14, -0.16, yaw=-10)
        plant(p, "R", -0.13, 0.16, yaw=-25)
    else:
        set_spine(p, (0.0, 0.89 + 0.03 * bounce, 0.04), (0, -8, 0), (-10, 0, 0), (-6, 4, 0), (6, 4, 0))
        set_arm(p, "L", (40, 0, 35), (60, 0, 0))
        set_arm(p, "R", (-25, 0, 28), (40, 0, 0))
        plant(p, "L", 0.13, -0.12, yaw=-8)
        plant(p, "R", -0.12, 0.30, y=ANKLE_Y + 0.05, yaw=-15, toe_pitch=-30)
    return p


# ---------------------------------------------------------------------------------------
# Strike poses: the sweep of the striking sphere through a band of heights.

def kick_band(n):
    lo, hi = FOOT_ZONE
    step = (hi - lo) / KICK_COUNT
    y = lo + (n - 1) * step
    if n == 1:
        return y, lo - 0.15, y + 0.5 * step          # everything below rounds to KICK_1
    if n == KICK_COUNT:
        return y, y - 0.5 * step, y + step            # up to a full step above before jumping
    return y, y - 0.5 * step, y + 0.5 * step


def punch_band(n):
    lo, hi = HAND_ZONE
    step = (hi - lo) / PUNCH_COUNT
    b_lo = lo + (n - 1) * step
    b_hi = lo + n * step
    if n == 1:
        b_lo = lo - step                              # truncation sends (lo - step, lo) here too
    return 0.5 * (b_lo + b_hi), b_lo, b_hi


KICK_LEG_REACH = 0.80  # hip to striking sphere at the middle of the sweep: a leg nearly straight


def kick_body(frac, y):
    """Hips, lean and forward step of a kick at height y (frac 0 low, 1 high): the body
    steps in just far enough for the leg to reach the cap nearly straight."""
    hips_y = 0.915 + 0.05 * frac
    hip_y = hips_y - 0.06
    mid = 0.5 * (KICK_REACH[0][0] + KICK_REACH[-1][0])
    dy = y - hip_y
    lunge = mid - math.sqrt(max(0.0, KICK_LEG_REACH ** 2 - dy * dy))
    lunge = max(0.06, min(0.36, lunge))
    lean = -4 + 26 * frac
    return lunge, hips_y, lean


KICK_SWEEP_KEYS = [0.30, 0.34, 0.38, 0.42, 0.46]
PUNCH_SWEEP_KEYS = [0.30, 0.34, 0.38, 0.42]


def kick_keys(n):
    """(time, Pose) keys of KICK_n, and the sweep of the striking sphere."""
    y, b_lo, b_hi = kick_band(n)
    frac = (y - FOOT_ZONE[0]) / (kick_band(KICK_COUNT)[0] - FOOT_ZONE[0])
    lunge, hips_y, lean = kick_body(frac, y)
    keys = []
    errs = []

    start = stance_pose(0.0, 0)
    keys.append((0.0, start))

    # Weight onto the left foot, right knee rising.
    p = Pose()
    set_spine(p, (0.01, hips_y - 0.02, -lunge * 0.5), (lean * 0.3, -6, 0), (-4, 0, 0), (-2, 0, 0), (0, 4, 0))
    guard_arms(p)
    plant(p, "L", 0.13, -lunge * 0.5 + 0.02, yaw=-8)
    leg_ik(p, "R", (-0.10, 0.22 + 0.1 * frac, 0.02), (0, 1, -1), q_euler(x=-20))
    keys.append((0.12, p))

    # Chamber: knee high, foot tucked.
    def body(p, extra_lean=0.0):
        set_spine(p, (0.02, hips_y, -lunge), (lean + extra_lean, -10, 0), (lean * 0.25, 0, 0), (-lean * 0.35, 0, 0),
                  (-lean * 0.45, 6, 0))
        set_arm(p, "L", (55, 0, 40 + 20 * frac), (80, 0, 0))
        set_arm(p, "R", (-30 - 20 * frac, 0, 35 + 15 * frac), (50, 0, 0))
        plant(p, "L", 0.13, -lunge + 0.05, y=ANKLE_Y + 0.04 * frac, yaw=-12, toe_pitch=-12 * frac)

    p = Pose()
    body(p, -4)
    chamber_y = max(0.30, 0.45 * y + 0.18)
    leg_ik(p, "R", (-0.06, chamber_y, -lunge - 0.18), (0, 1.0, -0.6), q_euler(x=-35))
    keys.append((0.24, p))

    # Sweep up through the band, slightly forward.
    a = (0.0, b_lo - 0.08, -(KICK_REACH[0][0] - 0.12))
    b = (0.0, b_hi + 0.05, -(KICK_REACH[-1][0] + 0.06))
    sweep = []
    for i, t in enumerate(KICK_SWEEP_KEYS):
        s = i / (len(KICK_SWEEP_KEYS) - 1)
        target = v_lerp(a, b, s)
        p = Pose()
        body(p, 2 * s)
        errs.append(strike_foot(p, "R", target, -45 + 10 * frac, (0, 1.0, -0.35)))
        keys.append((t, p))
        sweep.append(target)

    # Retract, set down, back to the idle stance.
    p = Pose()
    body(p, -2)
    leg_ik(p, "R", (-0.07, chamber_y, -lunge - 0.15), (0, 1.0, -0.6), q_euler(x=-30))
    keys.append((0.58, p))
    p = Pose()
    set_spine(p, (0.01, 0.93, -lunge * 0.6), (lean * 0.2, -5, 0), (-3, 0, 0), (-2, 0, 0), (0, 3, 0))
    guard_arms(p, 0.8)
    plant(p, "L", 0.12, -lunge * 0.6 + 0.03)
    plant(p, "R", -0.12, -lunge * 0.6 + 0.06)
    keys.append((0.78, p))
    keys.append((1.0, idle_pose()))
    return keys, sweep, max(errs)


def punch_keys(n):
    y, b_lo, b_hi = punch_band(n)
    frac = (y - HAND_ZONE[0]) / (HAND_ZONE[1] - HAND_ZONE[0])
    lunge = 0.44
    crouch = 0.40 * (1 - frac) ** 1.3
    keys = []
    errs = []
    keys.append((0.0, stance_pose(0.0, 0)))

    p = Pose()
    set_spine(p, (0.0, 0.90 - crouch * 0.5, 0.02), (0, 14, 0), (-6, 6, 0), (-4, 4, 0), (0, -10, 0))
    set_arm(p, "L", (70, 0, 15), (100, 0, 0))
    set_arm(p, "R", (30, 0, 30), (125, 0, 0))
    plant(p, "L", 0.14, -0.16, yaw=-10)
    plant(p, "R", -0.13, 0.16, yaw=-20)
    keys.append((0.15, p))

    lean = -34 * (1 - frac) - 6

    def body(p):
        set_spine(p, (0.0, 0.90 - crouch, -lunge), (lean * 0.5, -22, 0), (lean * 0.5, -10, 0), (0, -6, 0), (-lean * 0.6, 18, 0))
        set_arm(p, "L", (30, 0, 25), (110, 0, 0))
        plant(p, "L", 0.15, -lunge - 0.22, yaw=-10, pole=(0.2, 0.3, -1.0))
        plant(p, "R", -0.13, 0.10, yaw=-30, toe_pitch=-20, y=ANKLE_Y + 0.03)

    a = (0.0, b_lo - 0.06, -(PUNCH_REACH[0][0] - 0.14))
    b = (0.0, b_hi + 0.04, -(PUNCH_REACH[-1][0] + 0.05))
    sweep = []
    for i, t in enumerate(PUNCH_SWEEP_KEYS):
        s = i / (len(PUNCH_SWEEP_KEYS) - 1)
        target = v_lerp(a, b, s)
        p = Pose()
        body(p)
        p.rot["HandR"] = q_euler(x=0)
        errs.append(strike_hand(p, "R", target, (-0.8, -1.0, 0.4)))
        keys.append((t, p))
        sweep.append(target)

    p = Pose()
    set_spine(p, (0.0, 0.91 - crouch * 0.5, -lunge * 0.5), (0, -8, 0), (-4, 0, 0), (-2, 0, 0), (0, 6, 0))
    guard_arms(p)
    plant(p, "L", 0.14, -lunge * 0.5 - 0.16, yaw=-10)
    plant(p, "R", -0.13, 0.12, yaw=-20)
    keys.append((0.65, p))
    keys.append((1.0, idle_pose()))
    return keys, sweep, max(errs)


def run_keys():
    keys = []
    for i in range(9):
        t = i / 8.0
        ph = t * 2 * math.pi
        s = math.sin(ph)
        p = Pose()
        bob = abs(math.cos(ph))
        set_spine(p, (0, 0.93 + 0.04 * bob, 0), (-10, 8 * s, 0), (-2, -6 * s, 0), (-2, -4 * s, 0), (6, 0, 0))
        set_arm(p, "L", (-50 * s, 0, 12), (70 + 20 * max(0, -s), 0, 0))
        set_arm(p, "R", (50 * s, 0, 12), (70 + 20 * max(0, s), 0, 0))
        for side, sign in (("L", 1), ("R", -1)):
            swing = s * sign
            p.rot["UpperLeg" + side] = q_euler(x=35 * swing + 10)
            knee = -10 - 55 * max(0.0, math.sin(ph + sign * math.pi * 0.5 + math.pi))
            p.rot["LowerLeg" + side] = q_euler(x=knee)
            p.rot["Foot" + side] = q_euler(x=-10 * swing)
        keys.append((t, p))
    return keys


def win_keys():
    keys = []
    for i in range(9):
        t = i / 8.0
        ph = t * 2 * math.pi
        hop = max(0.0, math.sin(ph * 2))
        p = Pose()
        set_spine(p, (0, 0.93 + 0.09 * hop, 0), (0, 14 * math.sin(ph), 6 * math.sin(ph)), (4, 0, 0), (4, 0, -4 * math.sin(ph)),
                  (-10, 12 * math.sin(ph), 8 * math.sin(ph)))
        wave = math.sin(ph * 2)
        set_arm(p, "L", (10, 0, 150 + 20 * wave), (20 + 25 * wave, 0, 0))
        set_arm(p, "R", (10, 0, 150 - 20 * wave), (20 - 25 * wave, 0, 0))
        lift = 0.09 * hop
        plant(p, "L", 0.12, 0.0, y=ANKLE_Y + lift * 0.9, toe_pitch=-25 * hop)
        plant(p, "R", -0.12, 0.0, y=ANKLE_Y + lift * 0.9, toe_pitch=-25 * hop)
        keys.append((t, p))
    return keys


def idle_keys():
    keys = []
    for i in range(5):
        t = i / 4.0
        b = 0.5 - 0.5 * math.cos(t * 2 * math.pi)
        keys.append((t, idle_pose(b)))
    return keys


def stance_keys(variant):
    keys = []
    for i in range(5):
        t = i / 4.0
        b = 0.5 - 0.5 * math.cos(t * 2 * math.pi)
        keys.append((t, stance_pose(b, variant)))
    return keys


def lose_keys():
    keys = [(0.0, idle_pose())]
    p = Pose()
    set_spine(p, (0, 0.92, 0.0), (-6, 0, 0), (-12, 0, 0), (-12, 0, 0), (-20, 0, 0))
    set_arm(p, "L", (8, 0, 4), (20, 0, 0))
    set_arm(p, "R", (8, 0, 4), (20, 0, 0))
    plant(p, "L", 0.10, 0.0)
    plant(p, "R", -0.10, 0.0)
    keys.append((0.3, p))
    p = Pose()
    set_spine(p, (0, 0.84, 0.03), (-14, 0, 0), (-18, 0, 0), (-16, 0, 0), (-38, 0, -6))
    set_arm(p, "L", (-4, 0, 2), (8, 0, 0))
    set_arm(p, "R", (-4, 0, 2), (8, 0, 0))
    plant(p, "L", 0.10, -0.02)
    plant(p, "R", -0.10, 0.02)
    keys.append((0.7, p))
    p2 = p.copy()
    set_spine(p2, (0, 0.845, 0.03), (-13, 0, 0), (-17, 0, 0), (-15, 0, 0), (-36, 0, 6))
    plant(p2, "L", 0.10, -0.02)
    plant(p2, "R", -0.10, 0.02)
    keys.append((1.1, p2))
    keys.append((1.5, p))
    return keys


def hurt_keys():
    keys = [(0.0, stance_pose(0.0, 0))]
    p = Pose()
    set_spine(p, (0, 0.92, 0.10), (22, 10, 0), (12, 0, 0), (8, 0, 0), (25, 0, 0))
    set_arm(p, "L", (40, 0, 70), (30, 0, 0))
    set_arm(p, "R", (40, 0, 70), (30, 0, 0))
    plant(p, "L", 0.12, -0.05)
    leg_ik(p, "R", (-0.12, 0.20, -0.25), (0, 1, -1), q_euler(x=-10))
    keys.append((0.15, p))
    p = Pose()
    set_spine(p, (0, 0.80, 0.16), (-20, 0, 0), (-14, 0, 0), (-10, 0, 0), (-15, 0, 0))
    set_arm(p, "L", (55, 0, 20), (70, 0, 0))
    set_arm(p, "R", (75, 0, -10), (60, 0, 0))
    plant(p, "L", 0.13, 0.10)
    leg_ik(p, "R", (-0.05, 0.32, -0.05), (0, 1, -1), q_euler(x=-20))
    keys.append((0.45, p))
    p2 = p.copy()
    set_spine(p2, (0, 0.82, 0.16), (-18, 0, 0), (-12, 0, 0), (-10, 0, 0), (-12, 0, 0))
    plant(p2, "L", 0.13, 0.10)
    leg_ik(p2, "R", (-0.05, 0.28, -0.05), (0, 1, -1), q_euler(x=-20))
    keys.append((0.75, p2))
    keys.append((1.0, p))
    return keys


def miss_keys():
    keys = [(0.0, stance_pose(0.0, 0))]
    p = Pose()
    set_spine(p, (0.0, 0.94, -0.12), (16, -12, 0), (4, 0, 0), (-6, 0, 0), (-8, 0, 0))
    set_arm(p, "L", (50, 0, 50), (70, 0, 0))
    set_arm(p, "R", (-40, 0, 40), (40, 0, 0))
    plant(p, "L", 0.13, -0.06)
    leg_ik(p, "R", (0.02, 1.05, -0.55), (0, 1, -0.3), q_euler(x=-45))
    keys.append((0.25, p))
    p = Pose()
    set_spine(p, (0.05, 0.90, -0.02), (-6, 20, 12), (-4, 0, 6), (-4, 0, 4), (10, 0, -10))
    set_arm(p, "L", (20, 0, 80), (20, 0, 0))
    set_arm(p, "R", (20, 0, 80), (20, 0, 0))
    plant(p, "L", 0.16, -0.05)
    plant(p, "R", -0.02, -0.25)
    keys.append((0.55, p))
    p = Pose()
    set_spine(p, (-0.03, 0.92, 0.0), (2, 6, -8), (0, 0, -4), (0, 0, -2), (4, 0, 8))
    set_arm(p, "L", (10, 0, 50), (20, 0, 0))
    set_arm(p, "R", (10, 0, 55), (20, 0, 0))
    plant(p, "L", 0.12, 0.0)
    plant(p, "R", -0.10, -0.12)
    keys.append((0.8, p))
    keys.append((1.0, idle_pose()))
    return keys


# ---------------------------------------------------------------------------------------
# Clip files.

def r6(v):
    return float("%.6g" % v)


def write_json(rel, data, header=None):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1)
    with open(path, "w") as f:
        if header:
            f.write("".join("// " + line + "\n" for line in header))
        f.write(text + "\n")


def clip_from_keys(name, keys, length, loop, comment):
    tracks = []
    for j in ORDER:
        tr = {"path": path_of(j)}
        if j == "Hips":
            tr["position"] = [[r6(t * length)] + [r6(c) for c in k.hips] for t, k in keys]
        tr["rotation"] = [[r6(t * length), r6(k.rot[j][1]), r6(k.rot[j][2]), r6(k.rot[j][3]), r6(k.rot[j][0])]
                          for t, k in keys]
        tracks.append(tr)
    data = {"name": name, "length": length, "loop": loop, "tracks": tracks}
    write_json("anims/player/%s.json" % name, data, comment)


def sample(keys, t):
    """The pose at normalised time t, interpolated as the engine does (slerp, lerp)."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            p = Pose()
            p.hips = v_lerp(a.hips, b.hips, f)
            for j in ORDER:
                p.rot[j] = q_slerp(a.rot[j], b.rot[j], f)
            return p
    return keys[-1][1]


def check_sweep(keys, joint, offset, t0, t1, lo, hi, reach, radius):
    """Whether the striking sphere (of radius) passes within touching distance of a cap
    trigger at every height of [lo, hi] at every (distance, trigger radius) of reach,
    keeping 0.02 to spare; and the worst spare margin."""
    pts = []
    steps = 400
    for i in range(steps + 1):
        t = t0 + (t1 - t0) * i / steps
        pts.append(sample(keys, t).point(joint, offset))
    worst = 1.0
    for dist, cap in reach:
        y = lo
        while y <= hi + 1e-9:
            tgt = (0.0, y, -dist)
            best = min(v_len(v_sub(p, tgt)) for p in pts)
            worst = min(worst, radius + cap - best)
            y += 0.01
    return worst >= 0.02, worst


def build_clips():
    report = []
    clip_from_keys("idle", idle_keys(), 2.0, True, ["Standing at rest, breathing."])
    clip_from_keys("run", run_keys(), 0.6, True, ["The run cycle: two strides."])
    clip_from_keys("prekick_a", stance_keys(0), 1.0, True, ["Wind-up, variant 0: a bouncing fighting guard."])
    clip_from_keys("prekick_b", stance_keys(1), 1.0, True, ["Wind-up, variant 1: the right leg loaded far back."])
    clip_from_keys("win", win_keys(), 1.2, True, ["A happy dance: hops with both arms waving overhead."])
    clip_from_keys("lose", lose_keys(), 1.5, False, ["A sad slump: shoulders and head drop; holds the end."])
    clip_from_keys("hurt", hurt_keys(), 1.0, False, ["Struck something heavy: knocked back, clutching the kicking leg."])
    clip_from_keys("miss", miss_keys(), 1.0, False, ["A kick into thin air and a stumble."])
    for n in range(1, KICK_COUNT + 1):
        keys, sweep, err = kick_keys(n)
        y, lo, hi = kick_band(n)
        clip_from_keys("kick_%d" % n, keys, KICK_LENGTH, False,
                       ["Kick %d of %d: the right foot sweeps up through heights %.3f to %.3f," % (n, KICK_COUNT, lo, hi),
                        "%.2f to %.2f in front, between %.2f and %.2f of the clip." % (KICK_REACH[0][0], KICK_REACH[-1][0], KICK_SWEEP_KEYS[0], KICK_SWEEP_KEYS[-1])])
        ok, worst = check_sweep(keys, "FootR", FOOT_STRIKE, KICK_SWEEP_KEYS[0], KICK_SWEEP_KEYS[-1], lo, hi, KICK_REACH, FOOT_STRIKE_RADIUS)
        report.append("kick_%d  band %.3f..%.3f  ik error %.3f  spare %.3f %s" % (n, lo, hi, err, worst, "" if ok else "  <-- SHORT"))
    for n in range(1, PUNCH_COUNT + 1):
        keys, sweep, err = punch_keys(n)
        y, lo, hi = punch_band(n)
        clip_from_keys("punch_%d" % n, keys, PUNCH_LENGTH, False,
                       ["Punch %d of %d: the right fist drives through heights %.3f to %.3f," % (n, PUNCH_COUNT, lo, hi),
                        "%.2f to %.2f in front, between %.2f and %.2f of the clip." % (PUNCH_REACH[0][0], PUNCH_REACH[-1][0], PUNCH_SWEEP_KEYS[0], PUNCH_SWEEP_KEYS[-1])])
        ok, worst = check_sweep(keys, "HandR", HAND_STRIKE, PUNCH_SWEEP_KEYS[0], PUNCH_SWEEP_KEYS[-1], lo, hi, PUNCH_REACH, HAND_STRIKE_RADIUS)
        report.append("punch_%d band %.3f..%.3f  ik error %.3f  spare %.3f %s" % (n, lo, hi, err, worst, "" if ok else "  <-- SHORT"))
    return report


def build_controller():
    exit_idle = {"to": "IDLE", "exitTime": 1.0, "duration": 0.15, "fixedDuration": True}
    states = [
        {"name": "IDLE", "clip": "player/idle"},
        {"name": "RUN", "clip": "player/run"},
        {"name": "PRE_KICK", "blend": {"parameter": "PRE_KICK_RAN", "motions": [
            {"clip": "player/prekick_a", "threshold": 0},
            {"clip": "player/prekick_b", "threshold": 1}]}},
    ]
    for n in range(1, KICK_COUNT + 1):
        states.append({"name": "KICK_%d" % n, "clip": "player/kick_%d" % n, "loop": False, "exit": exit_idle})
    for n in range(1, PUNCH_COUNT + 1):
        states.append({"name": "PUNCH_%d" % n, "clip": "player/punch_%d" % n, "loop": False, "exit": exit_idle})
    # The bare state names, for callers that name a strike without a height.
    states.append({"name": "KICK", "clip": "player/kick_5", "loop": False, "exit": exit_idle})
    states.append({"name": "PUNCH", "clip": "player/punch_2", "loop": False, "exit": exit_idle})
    states += [
        {"name": "WIN", "clip": "player/win"},
        {"name": "LOSE", "clip": "player/lose", "loop": False},
        {"name": "HURT", "clip": "player/hurt", "loop": False},
        {"name": "MISS", "clip": "player/miss", "loop": False, "exit": {"to": "IDLE", "exitTime": 1.0, "duration": 0.2, "fixedDuration": True}},
    ]
    write_json("anims/controllers/player.json",
               {"defaultState": "IDLE", "parameters": {"PRE_KICK_RAN": 0}, "states": states})


def build_deco():
    # One controller for every outfit decoration; CharacterDeco swaps "deco_01" per object.
    write_json("anims/controllers/deco.json", {"defaultState": "DECO", "states": [{"name": "DECO", "clip": "deco/deco_01"}]})

    def spin(name, axis, secs):
        keys = []
        for i in range(5):
            t = secs * i / 4.0
            q = q_axis(axis, 90 * i)
            keys.append([r6(t), r6(q[1]), r6(q[2]), r6(q[3]), r6(q[0])])
        write_json("anims/deco/%s.json" % name, {"name": name, "length": secs, "loop": True,
                                                 "tracks": [{"path": "Spin", "rotation": keys}]})

    def sway(name, deg, secs):
        keys = []
        for i in range(9):
            t = secs * i / 8.0
            q = q_euler(x=deg * math.sin(i / 8.0 * 2 * math.pi), z=deg * 0.5 * math.sin(i / 8.0 * 4 * math.pi))
            keys.append([r6(t), r6(q[1]), r6(q[2]), r6(q[3]), r6(q[0])])
        write_json("anims/deco/%s.json" % name, {"name": name, "length": secs, "loop": True,
                                                 "tracks": [{"path": "Spin", "rotation": keys}]})

    def bob(name, amp, secs):
        keys = []
        for i in range(9):
            t = secs * i / 8.0
            keys.append([r6(t), 0, r6(amp * math.sin(i / 8.0 * 2 * math.pi)), 0])
        write_json("anims/deco/%s.json" % name, {"name": name, "length": secs, "loop": True,
                                                 "tracks": [{"path": "Spin", "position": keys}]})

    bob("deco_01", 0.01, 1.2)
    spin("deco_spin", (0, 1, 0), 1.0)
    sway("deco_sway", 14, 1.4)


# ---------------------------------------------------------------------------------------
# Models.

MATERIALS = {
    # character outfits (the record's m_mat); id: colour, gloss
    "mat_char_0": ("#3D7DDB", 0.0),  # Rookie
    "mat_char_1": ("#F2B630", 0.0),  # Sunny
    "mat_char_2": ("#D8402F", 0.0),  # Blaze
    "mat_char_3": ("#EE7FB5", 0.0),  # Pixie
    "mat_char_4": ("#6E7B3A", 0.0),  # Tank
    "mat_char_5": ("#6B4FB8", 0.0),  # Luna
    "mat_char_6": ("#F4F1E8", 0.0),  # Ace
    "mat_char_7": ("#2FA7A0", 0.0),  # Storm
    "mat_char_8": ("#2A2A33", 0.0),  # Ninja
    "mat_char_9": ("#A9B4C2", 0.5),  # Robo
}
EXTRA_MATERIALS = {
    "char_eye": {"colour": "#1C1C22"},
    "char_flame": {"colour": "#FF8A2A", "emission": [0.9, 0.35, 0.05], "shading": "unlit"},
    "char_visor": {"colour": "#38E0F0", "emission": [0.1, 0.6, 0.7], "gloss": 0.8},
    "char_gold": {"colour": "#E8B93A", "gloss": 0.7},
    "char_band_red": {"colour": "#D22E2E"},
    "char_bolt": {"colour": "#FFE14A", "emission": [0.5, 0.45, 0.05]},
}


def build_materials():
    for name, (colour, gloss) in MATERIALS.items():
        m = {"colour": colour}
        if gloss > 0:
            m["gloss"] = gloss
        write_json("materials/%s.json" % name, m)
    for name, m in EXTRA_MATERIALS.items():
        write_json("materials/%s.json" % name, m)


def mesh(shape, mat, **params):
    comp = {"type": "MeshFilter", "shape": shape}
    for k, v in params.items():
        comp[k] = v
    return [comp, {"type": "MeshRenderer", "materials": [mat]}]


def obj(name, pos=(0, 0, 0), rot=None, components=None, children=None, active=True, tag=None, layer=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = {"position": [r6(c) for c in pos]}
    if rot:
        t["rotation"] = [r6(c) for c in rot]
    if scale:
        t["scale"] = [r6(c) for c in scale]
    o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def capsule_profile(r0, r1, y0, y1, cap=0.6):
    """A limb: a tapered tube from y0 (radius r0) to y1 (radius r1) with rounded ends."""
    c0 = r0 * cap
    c1 = r1 * cap
    return [[0.0, y0 - c0], [r6(r0 * 0.7), r6(y0 - c0 * 0.7)], [r6(r0), r6(y0)], [r6(r1), r6(y1)],
            [r6(r1 * 0.7), r6(y1 + c1 * 0.7)], [0.0, r6(y1 + c1)]]


class Look:
    def __init__(self, outfit, pants, skin, shoe, female=False, broad=1.0):
        self.outfit, self.pants, self.skin, self.shoe = outfit, pants, skin, shoe
        self.female, self.broad = female, broad


def strike(name, path, pos, radius, hand, active, extra_children=None):
    return obj(name, pos, components=[
        {"type": "Rigidbody", "mass": 1.0, "isKinematic": True, "useGravity": False},
        {"type": "SphereCollider", "radius": radius},
        {"type": "TqPlayerCollision", "m_isHand": hand, "m_collider": path + "/" + name},
    ], children=extra_children, active=active, layer="Default")


def trail(name, colour_a, colour_b, active=False):
    return obj(name, components=[{
        "type": "ParticleSystem",
        "m_main": {"m_duration": 1.0, "m_looping": True, "m_playOnAwake": True, "m_simulationSpace": 1,
                   "m_startLifetime": [0.16, 0.22], "m_startSpeed": [0, 0.05], "m_startSize": [0.09, 0.13],
                   "m_startColor": {"m_min": colour_a, "m_max": colour_b, "m_random": True},
                   "m_maxParticles": 60},
        "m_emission": {"m_rateOverTime": 20, "m_rateOverDistance": 70, "m_bursts": []},
        "m_shape": {"m_shapeType": 0, "m_radius": 0.04, "m_radiusThickness": 1.0},
        "m_sizeOverLifetime": {"m_enabled": True, "m_curve": [{"m_time": 0, "m_value": 1}, {"m_time": 1, "m_value": 0.1}]},
        "m_colorOverLifetime": {"m_enabled": True, "m_gradient": [
            {"m_time": 0, "m_color": [1, 1, 1, 0.9]}, {"m_time": 1, "m_color": [1, 1, 1, 0]}]},
    }], active=active)


def skin_piece(sid, name, pos, comps=None, children=None, rot=None, scale=None):
    c = [{"type": "TqSkin", "m_id": sid}] + (comps or [])
    return obj(name, pos, rot=rot, components=c, children=children, scale=scale)


def deco(name, clip, pos, children, rot=None):
    """An animated outfit decoration: CharacterDeco swaps the deco controller's clip."""
    return obj(name, pos, rot=rot, components=[
        {"type": "Animator", "m_controller": "deco"},
        {"type": "CharacterDeco", "m_animClip": clip},
    ], children=[obj("Spin", children=children)])


def head_children(look, variants):
    kids = [
        obj("HeadMesh", (0, 0.15, 0), components=mesh("sphere", look.skin, radius=0.14, subdivisions=1)),
        obj("EyeL", (0.052, 0.17, -0.125), components=mesh("sphere", "char_eye", radius=0.022, subdivisions=0)),
        obj("EyeR", (-0.052, 0.17, -0.125), components=mesh("sphere", "char_eye", radius=0.022, subdivisions=0)),
        obj("Nose", (0, 0.13, -0.14), components=mesh("sphere", look.skin, radius=0.022, subdivisions=0)),
        obj("Neck", (0, 0.0, 0), components=mesh("cylinder", look.skin, radius=0.05, height=0.08, segments=8)),
    ]
    return kids + variants.get("Head", [])


def build_model(name, look, variants, default_skin):
    """variants: bone name -> list of TqSkin objects hung on that bone."""
    root_path = name + "/Body/Rig"
    w = look.broad
    outfit = look.outfit

    def v(bone):
        return variants.get(bone, [])

    def arm_path(side):
        return root_path + "/" + path_of("Hand" + side)

    def leg_path(side):
        return root_path + "/" + path_of("Foot" + side)

    def arm(side):
        sx = 1 if side == "L" else -1
        hand_kids = [obj("Fist", (0, -0.05, 0), components=mesh("sphere", look.skin, radius=0.055, subdivisions=1))]
        hand_kids.append(strike("StrikeHand" + side, arm_path(side), HAND_STRIKE, HAND_STRIKE_RADIUS, True, False))
        hand_kids += v("Hand" + side)
        lower = obj("LowerArm" + side, REST["LowerArm" + side], components=mesh(
            "lathe", look.skin, segments=8, flat=True, profile=capsule_profile(0.040, 0.046, -0.25, -0.01)),
            children=[obj("Hand" + side, REST["Hand" + side], children=hand_kids)] + v("LowerArm" + side))
        upper = obj("UpperArm" + side, (REST["UpperArm" + side][0] * w, REST["UpperArm" + side][1], 0), components=mesh(
            "lathe", outfit, segments=8, flat=True, profile=capsule_profile(0.048, 0.058 * w, -0.26, -0.01)),
            children=[lower] + v("UpperArm" + side))
        return upper

    def leg(side):
        foot_kids = [obj("Shoe", (0, -0.025, -0.065), components=mesh("plank", look.shoe, size=[0.105, 0.075, 0.25], bevel=0.025))]
        holder = []
        if side == "R":
            holder = [obj("EffectHolder", children=[
                trail("NormalTrail", "#FFFFFF", "#CFE8FF"),
                trail("PerfectTrail", "#FFE27A", "#FF9E2A"),
            ])]
        foot_kids.append(strike("StrikeFoot" + side, leg_path(side), FOOT_STRIKE, FOOT_STRIKE_RADIUS, False, True, holder))
        foot_kids += v("Foot" + side)
        lower = obj("LowerLeg" + side, REST["LowerLeg" + side], components=mesh(
            "lathe", look.pants, segments=8, flat=True, profile=capsule_profile(0.048, 0.06, -0.40, -0.02)),
            children=[obj("Foot" + side, REST["Foot" + side], children=foot_kids)] + v("LowerLeg" + side))
        upper = obj("UpperLeg" + side, REST["UpperLeg" + side], components=mesh(
            "lathe", look.pants, segments=8, flat=True, profile=capsule_profile(0.062, 0.078, -0.41, -0.02)),
            children=[lower] + v("UpperLeg" + side))
        return upper

    chest_r = 0.165 * w if not look.female else 0.15
    chest = obj("Chest", REST["Chest"], components=None, children=[
        obj("ChestMesh", components=mesh("lathe", outfit, segments=8, flat=True, profile=[
            [0.0, -0.02], [r6(chest_r * 0.92), -0.02], [r6(chest_r), 0.10], [r6(chest_r * 0.95), 0.17],
            [r6(chest_r * 0.55), 0.215], [0.0, 0.22]])),
        obj("Head", REST["Head"], children=head_children(look, variants)),
        arm("L"), arm("R"),
    ] + v("Chest"))
    spine = obj("Spine", REST["Spine"], children=[
        obj("SpineMesh", components=mesh("lathe", outfit, segments=8, flat=True, profile=[
            [0.0, -0.02], [0.135, -0.02], [0.14, 0.12], [r6(chest_r * 0.9), 0.24], [0.0, 0.24]])),
        chest] + v("Spine"))
    hips_kids = [obj("Pelvis", (0, 0.0, 0), components=mesh("plank", look.pants, size=[0.29, 0.17, 0.2], bevel=0.04))]
    if look.female:
        hips_kids.append(obj("Skirt", (0, -0.16, 0), components=mesh("lathe", look.pants, segments=10, flat=True, capped=False, profile=[
            [0.21, 0.0], [0.17, 0.12], [0.15, 0.2]])))
    hips = obj("Hips", REST["Hips"], children=hips_kids + [spine, leg("L"), leg("R")] + v("Hips"))
    fever = {"name": "FeverAura", "template": "Effects/FeverAura", "transform": {"position": [0, 0.35, 0]},
             "children": [obj("FireCrest", (0, 1.55, 0.02), components=[{"type": "FireModeBehaviour"}], children=[
                 obj("Flame1", (0, 0.0, 0), components=mesh("cone", "char_flame", radius=0.05, height=0.2, segments=6)),
                 obj("Flame2", (0.05, -0.03, 0.02), rot=(0, 0, -18), components=mesh("cone", "char_flame", radius=0.035, height=0.14, segments=6)),
                 obj("Flame3", (-0.05, -0.03, 0.02), rot=(0, 0, 18), components=mesh("cone", "char_flame", radius=0.035, height=0.14, segments=6)),
             ])]}
    # The aura rides on the animated object, so it follows the lean and the jump kick.
    rig = obj("Rig", components=[{"type": "Animator", "m_controller": "player"}], children=[hips, fever])
    body = obj("Body", children=[rig])

    lo_f, hi_f = FOOT_ZONE
    lo_h, hi_h = HAND_ZONE
    D = STRIKE_DISTANCE
    foot_r = root_path + "/Hips/UpperLegR/LowerLegR/FootR/StrikeFootR"
    children = [
        body,
        obj("TargetPoint", (0, 1.0, -D), active=False),
        obj("FootZoneLow", (0, lo_f, -D)), obj("FootZoneHigh", (0, hi_f, -D)),
        obj("HandZoneLow", (0, lo_h, -D)), obj("HandZoneHigh", (0, hi_h, -D)),
    ]
    player = {
        "type": "TqPlayer",
        "m_animator": root_path,
        "m_meshRenderer": root_path + "/Hips/Spine/Chest/ChestMesh",
        "m_targetPoint": name + "/TargetPoint",
        "m_normalTrail": foot_r + "/EffectHolder/NormalTrail",
        "m_perfectTrail": foot_r + "/EffectHolder/PerfectTrail",
        "m_targetEffectHolder": foot_r + "/EffectHolder",
        "m_footZone": {"m_lowestTargetMarker": name + "/FootZoneLow", "m_highestTargetMarker": name + "/FootZoneHigh"},
        "m_handZone": {"m_lowestTargetMarker": name + "/HandZoneLow", "m_highestTargetMarker": name + "/HandZoneHigh"},
        "m_feverEffect": root_path + "/FeverAura",
    }
    model = {"name": name, "layer": "Default", "transform": {"position": [0, 0, 0]},
             "components": [player], "children": children}

    # Only the model's own character shows until the level manager picks one.
    def default_outfit(o):
        for c in o.get("components", []):
            if c["type"] == "TqSkin" and c["m_id"] != default_skin:
                o["active"] = False
        for ch in o.get("children", []):
            default_outfit(ch)
    default_outfit(model)
    return model


def hair_cap(sid, mat, name="Hair", scale=(1.0, 0.8, 1.0), pos=(0, 0.19, 0.012), radius=0.152):
    return skin_piece(sid, name, pos, comps=mesh("sphere", mat, radius=radius, subdivisions=1), scale=scale)


def male_variants():
    return {
        "Head": [
            # 0 Rookie: brown tousled hair and a sweatband.
            skin_piece(0, "Rookie", (0, 0, 0), children=[
                obj("Hair", (0, 0.2, 0.015), scale=(1, 0.72, 1), components=mesh("sphere", "hair_brown", radius=0.152, subdivisions=1)),
                obj("Fringe", (0.03, 0.25, -0.1), rot=(-30, 0, 10), components=mesh("cone", "hair_brown", radius=0.05, height=0.1, segments=5)),
                obj("Band", (0, 0.2, 0), components=mesh("torus", "outfit_white", radius=0.143, tubeRadius=0.014, segments=14, sides=5)),
            ]),
            # 2 Blaze: red spikes.
            skin_piece(2, "Blaze", (0, 0, 0), children=[
                obj("Hair", (0, 0.2, 0.02), scale=(1, 0.6, 1), components=mesh("sphere", "hair_red", radius=0.15, subdivisions=1)),
            ] + [obj("Spike%d" % i, (0.07 * math.sin(a), 0.28, 0.07 * math.cos(a) + 0.02), rot=(25 * math.cos(a), 0, -25 * math.sin(a)),
                     components=mesh("cone", "hair_red", radius=0.045, height=0.14, segments=5))
                 for i, a in enumerate([0.0, 1.3, 2.6, 3.9, 5.2])]),
            # 4 Tank: buzz cut and a headset.
            skin_piece(4, "Tank", (0, 0, 0), children=[
                obj("Buzz", (0, 0.19, 0.01), scale=(1, 0.7, 1), components=mesh("sphere", "hair_black", radius=0.146, subdivisions=1)),
                obj("Strap", (0, 0.19, 0), rot=(0, 0, 90), components=mesh("torus", "outfit_khaki", radius=0.15, tubeRadius=0.012, segments=14, sides=5)),
            ]),
            # 8 Ninja: a hood with a red band whose tails sway.
            skin_piece(8, "Ninja", (0, 0, 0), children=[
                obj("Hood", (0, 0.155, 0.01), components=mesh("sphere", "mat_char_8", radius=0.153, subdivisions=1)),
                obj("Band", (0, 0.2, 0), components=mesh("torus", "char_band_red", radius=0.152, tubeRadius=0.016, segments=14, sides=5)),
                deco("Tails", "deco/deco_sway", (0, 0.2, 0.15), [
                    obj("TailA", (0.03, -0.06, 0.05), rot=(60, 0, 10), components=mesh("plank", "char_band_red", size=[0.04, 0.16, 0.012], bevel=0.004)),
                    obj("TailB", (-0.03, -0.07, 0.04), rot=(50, 0, -12), components=mesh("plank", "char_band_red", size=[0.04, 0.15, 0.012], bevel=0.004)),
                ]),
            ]),
        ],
        "Chest": [
            skin_piece(4, "TankVest", (0, 0.09, 0), comps=mesh("plank", "outfit_khaki", size=[0.35, 0.2, 0.3], bevel=0.04)),
        ],
        "HandR": [skin_piece(0, "Wristband", (0, -0.005, 0), comps=mesh("cylinder", "outfit_white", radius=0.05, height=0.04, segments=8))],
    }


def female_variants():
    return {
        "Head": [
            # 1 Sunny: blonde ponytail.
            skin_piece(1, "Sunny", (0, 0, 0), children=[
                obj("Hair", (0, 0.2, 0.015), scale=(1.02, 0.8, 1.02), components=mesh("sphere", "hair_blonde", radius=0.152, subdivisions=1)),
                deco("Ponytail", "deco/deco_sway", (0, 0.23, 0.14), [
                    obj("Tie", (0, 0, 0.01), components=mesh("sphere", "char_band_red", radius=0.03, subdivisions=0)),
                    obj("Tail", (0, -0.12, 0.05), rot=(-15, 0, 0), components=mesh("lathe", "hair_blonde", segments=6, flat=True, profile=[
                        [0.0, -0.12], [0.04, -0.06], [0.05, 0.06], [0.0, 0.12]])),
                ]),
            ]),
            # 3 Pixie: pink bob and a bow.
            skin_piece(3, "Pixie", (0, 0, 0), children=[
                obj("Bob", (0, 0.17, 0.02), scale=(1.08, 0.95, 1.05), components=mesh("sphere", "mat_char_3", radius=0.152, subdivisions=1)),
                obj("BowL", (0.07, 0.29, 0.0), rot=(0, 0, -60), components=mesh("cone", "outfit_white", radius=0.035, height=0.08, segments=4)),
                obj("BowR", (-0.01, 0.29, 0.0), rot=(0, 0, 60), components=mesh("cone", "outfit_white", radius=0.035, height=0.08, segments=4)),
            ]),
            # 5 Luna: long dark hair and a moon clip.
            skin_piece(5, "Luna", (0, 0, 0), children=[
                obj("Hair", (0, 0.2, 0.02), scale=(1.03, 0.82, 1.03), components=mesh("sphere", "hair_black", radius=0.152, subdivisions=1)),
                obj("Long", (0, 0.05, 0.1), components=mesh("plank", "hair_black", size=[0.26, 0.3, 0.08], bevel=0.03)),
                obj("Moon", (0.1, 0.26, -0.06), components=mesh("sphere", "char_gold", radius=0.025, subdivisions=0)),
            ]),
            # 9 Robo: a helmet with a visor and a spinning antenna.
            skin_piece(9, "Robo", (0, 0, 0), children=[
                obj("Helmet", (0, 0.15, 0), components=mesh("plank", "metal_steel", size=[0.31, 0.3, 0.31], bevel=0.05)),
                obj("Visor", (0, 0.17, -0.155), components=mesh("plank", "char_visor", size=[0.24, 0.07, 0.02], bevel=0.008)),
                deco("Antenna", "deco/deco_spin", (0, 0.31, 0), [
                    obj("Mast", (0, 0.05, 0), components=mesh("cylinder", "metal_steel", radius=0.008, height=0.1, segments=5)),
                    obj("Tip", (0.03, 0.1, 0), components=mesh("sphere", "char_visor", radius=0.02, subdivisions=0)),
                ]),
            ]),
        ],
    }


def daily_variants():
    return {
        "Head": [
            # 6 Ace: a cap worn backwards and shades.
            skin_piece(6, "Ace", (0, 0, 0), children=[
                obj("Hair", (0, 0.19, 0.015), scale=(1, 0.7, 1), components=mesh("sphere", "hair_brown", radius=0.15, subdivisions=1)),
                obj("Cap", (0, 0.25, 0.0), components=mesh("lathe", "char_gold", segments=10, flat=True, profile=[
                    [0.148, 0.0], [0.14, 0.06], [0.09, 0.1], [0.0, 0.11]])),
                obj("Visor", (0, 0.255, 0.15), rot=(-8, 0, 0), components=mesh("plank", "char_gold", size=[0.16, 0.012, 0.1], bevel=0.004)),
                obj("Shades", (0, 0.17, -0.135), components=mesh("plank", "char_eye", size=[0.2, 0.05, 0.02], bevel=0.008)),
            ]),
            # 7 Storm: white hair and a lightning bolt.
            skin_piece(7, "Storm", (0, 0, 0), children=[
                obj("Hair", (0, 0.19, 0.02), scale=(1.05, 0.85, 1.05), components=mesh("sphere", "outfit_white", radius=0.152, subdivisions=1)),
                obj("Long", (0, 0.06, 0.1), components=mesh("plank", "outfit_white", size=[0.25, 0.26, 0.08], bevel=0.03)),
                obj("Bolt", (0.09, 0.27, -0.08), rot=(0, 0, -30), components=mesh("plank", "char_bolt", size=[0.03, 0.1, 0.015], bevel=0.004)),
            ]),
        ],
        "Chest": [
            skin_piece(6, "Medal", (0, 0.13, -0.16), comps=mesh("sphere", "char_gold", radius=0.03, subdivisions=0)),
            skin_piece(7, "Scarf", (0, 0.2, 0), comps=mesh("torus", "char_bolt", radius=0.09, tubeRadius=0.03, segments=10, sides=5)),
        ],
    }


def build_models():
    models = [
        ("Male", Look("mat_char_0", "outfit_denim", "skin_tan", "shoe_white", broad=1.05), male_variants(), 0,
         "The model of the male characters (ids 0, 2, 4, 8)."),
        ("Female", Look("mat_char_1", "outfit_navy", "skin_light", "shoe_white", female=True, broad=0.95), female_variants(), 1,
         "The model of the female characters (ids 1, 3, 5, 9)."),
        ("Daily", Look("mat_char_6", "outfit_black", "skin_brown", "shoe_black", broad=1.0), daily_variants(), 6,
         "The model of the characters unlocked by levels passed (ids 6, 7)."),
    ]
    for name, look, variants, default_skin, comment in models:
        model = build_model(name, look, variants, default_skin)
        # Object files take no comments; README.md says what each model is.
        write_json("Characters/%s.json" % name, model)


def main():
    build_materials()
    build_controller()
    build_deco()
    report = build_clips()
    build_models()
    print("\n".join(report))
    short = [r for r in report if "SHORT" in r]
    return 1 if short else 0


if __name__ == "__main__":
    sys.exit(main())
