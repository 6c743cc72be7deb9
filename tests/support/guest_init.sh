#!/bin/busybox sh
# The first process of the test machine: the file systems the programs need, the PC speaker's
# driver, a runner of programs on tty1 and a shell on the serial line that takes the host's
# commands.
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
for module in /lib/modules/*.ko; do
  insmod "$module"
done
stty -F /dev/ttyS0 -echo -onlcr

# The runner leads a session of its own whose controlling terminal is tty1. It takes one
# command line at a time from /tmp/jobs, runs it in the foreground of tty1 and puts its
# status into /tmp/status.
mkfifo /tmp/jobs
setsid sh -c '
  exec </dev/tty1 >/dev/tty1 2>&1
  while :; do
    read -r job </tmp/jobs
    sh -c "$job"
    echo $? >/tmp/status.new
    mv /tmp/status.new /tmp/status
  done' &

echo "guest ready"
# A terminal on both sides makes the shell interactive: it is told to show no prompts.
export PS1= PS2=
exec sh </dev/ttyS0 >/dev/ttyS0 2>&1
