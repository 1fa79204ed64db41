# The estimate benchmarks' ten kinds of source, as FFmpeg's generators make them at
# $SIZE, for bench/estimate_accuracy.sh and bench/sample_warmup.sh to source. The
# generators that draw at random are seeded, so that two runs measure the same pictures:
# unseeded, the cartoon's output weighed from 6.6 to 12 MB from one run to the next.
declare -gA SOURCES=(
    [still-music]="color=c=0x336699:s=$SIZE:r=30"
    [talking-head]="color=c=0x808070:s=$SIZE:r=30,drawbox=x='iw/3+20*sin(t)':y='ih/4+10*cos(2*t)':w=iw/3:h=ih/2:c=0xd0a080:t=fill"
    [camera-talk]="color=c=0x707060:s=$SIZE:r=30,drawbox=x='iw/3+30*sin(t/2)':y='ih/4+8*cos(t)':w=iw/3:h=ih/2:c=0xc09070:t=fill,noise=alls=5:allf=t"
    [screen]="testsrc=s=$SIZE:r=30"
    [animation]="mandelbrot=s=$SIZE:r=30"
    [cartoon]="gradients=s=$SIZE:r=30:speed=0.02:seed=1"
    [fractal]="sierpinski=s=$SIZE:r=30:seed=1"
    [automaton]="cellauto=s=$SIZE:r=30:rule=110:scroll=1:seed=1"
    [grain]="testsrc2=s=$SIZE:r=30,noise=alls=14:allf=t+u"
    [life]="life=s=$SIZE:r=30:mold=10:ratio=0.2:seed=1:death_color=#2040a0:life_color=#e0e080"
)
